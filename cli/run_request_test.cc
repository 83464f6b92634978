/*
 * Checks parse_run_request against a table of command lines, each with the problem kind, mode and
 * song index it must give. The test body builds an argv as main would get it and compares only the
 * fields that mean something for the outcome: a refused line must carry the range text, and the
 * index counts in sheet mode alone.
 */
#include "cli/run_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tonbrel {
namespace {

struct RequestCase {
  std::vector<std::string> args;  // after the program's name
  ProblemKind error;
  RunMode mode;
  int song_index;
};

// Twenty nines exceed even a 64-bit integer.
const std::string kTwentyNines(20, '9');

// GoogleTest finds this by its name and uses it to show a failing case. The brackets keep an empty
// argument visible, as "[]".
void PrintTo(const RequestCase& c, std::ostream* os) {
  for (const std::string& arg : c.args) *os << '[' << arg << ']';
}

class ParseRunRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(ParseRunRequestTest, FollowsTheArgumentRules) {
  const RequestCase& c = GetParam();
  std::vector<const char*> argv = {"tonbrel"};
  for (const std::string& arg : c.args) argv.push_back(arg.c_str());
  // main's argv ends in a null pointer that argc does not count, hence the 1 taken off the size
  // below.
  argv.push_back(nullptr);
  RunRequest request;
  Problem parsed = parse_run_request(static_cast<int>(argv.size()) - 1,
                                     argv.data(), request);
  ASSERT_EQ(parsed.kind, c.error);
  if (c.error == ProblemKind::Refused) {
    EXPECT_EQ(parsed.text, "song number is 0 to 19");
  }
  if (c.error != ProblemKind::None) return;
  EXPECT_EQ(request.mode, c.mode);
  if (c.mode == RunMode::Sheet) {
    EXPECT_EQ(request.song_index, c.song_index);
  }
  // Both sides are `const char*`, so this compares addresses: the path must be the argument
  // itself, not a copy of its text.
  EXPECT_EQ(request.bank_path, argv[2]);
}

constexpr ProblemKind kOk = ProblemKind::None;
constexpr ProblemKind kUsage = ProblemKind::Usage;
constexpr ProblemKind kRange = ProblemKind::Refused;
constexpr RunMode kList = RunMode::List;
constexpr RunMode kSheet = RunMode::Sheet;

// The first five rows have the wrong number of arguments, and "99" with an extra one shows that
// the count is checked before the range. "-l2" and "-L" are not the list option and fall to song
// 1. "1 9" stops at the space and gives 1, while " 5" does not begin with a digit and so gives the
// default, not 5.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseRunRequestTest,
    testing::Values(
        RequestCase{{}, kUsage, kSheet, 0},
        RequestCase{{"-l"}, kUsage, kSheet, 0},
        RequestCase{{"3"}, kUsage, kSheet, 0},
        RequestCase{{"-l", "bank", "extra"}, kUsage, kSheet, 0},
        RequestCase{{"99", "bank", "extra"}, kUsage, kSheet, 0},
        RequestCase{{"-l", "bank"}, kOk, kList, 0},
        RequestCase{{"-l2", "bank"}, kOk, kSheet, 1},
        RequestCase{{"-L", "bank"}, kOk, kSheet, 1},
        RequestCase{{"0", "bank"}, kOk, kSheet, 0},
        RequestCase{{"3", "bank"}, kOk, kSheet, 3},
        RequestCase{{"19", "bank"}, kOk, kSheet, 19},
        RequestCase{{"019", "bank"}, kOk, kSheet, 19},
        RequestCase{{"0000000000000000000000007", "bank"}, kOk, kSheet, 7},
        RequestCase{{"7x", "bank"}, kOk, kSheet, 7},
        RequestCase{{"1 9", "bank"}, kOk, kSheet, 1},
        RequestCase{{"20", "bank"}, kRange, kSheet, 0},
        RequestCase{{"199", "bank"}, kRange, kSheet, 0},
        RequestCase{{kTwentyNines, "bank"}, kRange, kSheet, 0},
        RequestCase{{"4294967297", "bank"}, kRange, kSheet, 0},
        RequestCase{{"2147483648", "bank"}, kRange, kSheet, 0},
        RequestCase{{"x", "bank"}, kOk, kSheet, 1},
        RequestCase{{"+5", "bank"}, kOk, kSheet, 1},
        RequestCase{{"-5", "bank"}, kOk, kSheet, 1},
        RequestCase{{" 5", "bank"}, kOk, kSheet, 1},
        RequestCase{{"", "bank"}, kOk, kSheet, 1},
        RequestCase{{"\x82\x54", "bank"}, kOk, kSheet, 1},  // full-width 5
        RequestCase{{"\xB0", "bank"}, kOk, kSheet, 1}));

}  // namespace
}  // namespace tonbrel
