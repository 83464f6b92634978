// Writes a bank whose every song has the largest sheet for a step count:
// all three parts drawn, every step beginning a note with an accidental.
//
// usage: make_largest_bank OUTPUT [STEP_COUNT]   (256 when not given)

#include <cstdio>
#include <cstdlib>

#include "tests/support/largest_bank.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: make_largest_bank OUTPUT [STEP_COUNT]\n", stderr);
    return 1;
  }
  int step_count = argc == 3 ? std::atoi(argv[2]) : tonbrel::kStepsPerPart;
  tonbrel::BankBuilder bank = tonbrel::largest_bank(step_count);
  if (!bank.write_file(argv[1])) {
    std::fprintf(stderr, "make_largest_bank: %s\n", bank.error().c_str());
    return 1;
  }
  return 0;
}
