/*
 * Runs the program with close_file as the way to close the bank.
 */
#include "cli/tonbrel_musicxml.h"

int main(int argc, char** argv) {
  return tonbrel::tonbrel_musicxml_main(argc, argv, tonbrel::close_file);
}
