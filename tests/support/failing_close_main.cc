// A program whose close of the bank fails after closing the file. The
// build names the program's entry in TONBREL_PROGRAM_MAIN, such as
// tonbrel_main.

#include "cli/tonbrel.h"
#include "cli/tonbrel_midi.h"
#include "cli/tonbrel_musicxml.h"
#include "tests/support/test_support.h"

int main(int argc, char** argv) {
  return tonbrel::TONBREL_PROGRAM_MAIN(argc, argv, tonbrel::failing_close);
}
