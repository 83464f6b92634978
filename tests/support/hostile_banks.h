// Banks with the signature and the worst contents a record can have, for
// the fuzz seeds and the tests: every slot of each is hostile.

#ifndef TONBREL_TESTS_SUPPORT_HOSTILE_BANKS_H_
#define TONBREL_TESTS_SUPPORT_HOSTILE_BANKS_H_

#include <string>
#include <vector>

#include "tests/support/bank_builder.h"

namespace tonbrel {

struct HostileBank {
  std::string title;
  BankBuilder bank;
};

// All 0xFF; all 0x00; seeded random bytes; and every step beginning a
// note with the largest step counts (32767 and 257, in turn) and names of
// 96 '<' with no NUL; and names of bad Shift-JIS, control bytes and markup,
// with key bytes 0xFF, step counts from -32768 to 32767 and notes broken
// by empty-step markers.
std::vector<HostileBank> hostile_banks();

}  // namespace tonbrel

#endif  // TONBREL_TESTS_SUPPORT_HOSTILE_BANKS_H_
