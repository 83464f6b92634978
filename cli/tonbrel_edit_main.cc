/*
 * Hands the command line to tonbrel-edit and returns its exit status.
 */
#include "cli/tonbrel_edit.h"

int main(int argc, char** argv) {
  return tonbrel::tonbrel_edit_main(argc, argv);
}
