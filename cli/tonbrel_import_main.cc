/*
 * Hands the command line to tonbrel-import and returns its exit status.
 */
#include "cli/tonbrel_import.h"

int main(int argc, char** argv) {
  return tonbrel::tonbrel_import_main(argc, argv);
}
