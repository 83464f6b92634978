// Writes the banks that the tests outside the product read: the largest
// bank, a bank of random notes, the spelling bank and each hostile bank,
// as FOLDER/NAME.bank.
//
// usage: make_test_banks FOLDER

#include <cstdio>
#include <string>

#include "tests/support/hostile_banks.h"
#include "tests/support/largest_bank.h"
#include "tests/support/spelling_bank.h"

namespace {

constexpr unsigned kRandomNotesSeed = 20261222;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_test_banks FOLDER\n", stderr);
    return 1;
  }
  std::vector<tonbrel::HostileBank> banks = tonbrel::hostile_banks();
  banks.push_back({"largest", tonbrel::largest_bank()});
  banks.push_back(
      {"random-notes", tonbrel::random_notes_bank(kRandomNotesSeed)});
  banks.push_back({"spelling", tonbrel::spelling_bank()});
  for (tonbrel::HostileBank& bank : banks) {
    if (!bank.bank.error().empty() ||
        !bank.bank.write_file(std::string(argv[1]) + "/" + bank.title +
                              ".bank")) {
      std::fprintf(stderr, "make_test_banks: %s: cannot write\n",
                   bank.title.c_str());
      return 1;
    }
  }
  return 0;
}
