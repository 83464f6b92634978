/*
 * Runs tonbrel with close_file as its function for closing files.
 */
#include "cli/tonbrel.h"

int main(int argc, char** argv) {
  return tonbrel::tonbrel_main(argc, argv, tonbrel::close_file);
}
