// Writes a bank whose every song has the largest sheet for a step count:
// all three parts drawn, every step beginning a note with an accidental;
// or, given a seed, a bank of as many random one-step notes.
//
// usage: make_largest_bank OUTPUT [STEP_COUNT [SEED]]   (256 steps when not
//        given; the repeating pattern when no seed is given)

#include <cstdio>
#include <cstdlib>

#include "tests/support/largest_bank.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fputs("usage: make_largest_bank OUTPUT [STEP_COUNT [SEED]]\n", stderr);
    return 1;
  }
  int step_count = argc >= 3 ? std::atoi(argv[2]) : tonbrel::kStepsPerPart;
  tonbrel::BankBuilder bank =
      argc == 4 ? tonbrel::random_notes_bank(
                      static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                      step_count)
                : tonbrel::largest_bank(step_count);
  if (!bank.write_file(argv[1])) {
    std::fprintf(stderr, "make_largest_bank: %s\n", bank.error().c_str());
    return 1;
  }
  return 0;
}
