/*
 * Checks the bounded reading of leading digits and the stricter test for digits alone.
 */
#include "cli/song_number.h"

#include <gtest/gtest.h>

#include <string>

namespace tonbrel {
namespace {

// 4294967297 is 2^32 + 1, which would wrap to the valid song 1. The hundred zeros show that length
// alone does not put a number out of range.
TEST(LeadingSongNumberTest, ReadsTheLeadingDigitsAndNeverOverflows) {
  struct {
    std::string text;
    int value;  // 20 for out of range
  } cases[] = {
      {"0", 0},
      {"19", 19},
      {"019", 19},
      {"7x", 7},
      {"", 0},
      {"x1", 0},
      {"20", 20},
      // Past 32 bits an unbounded loop would wrap to 1, 0 or a negative.
      {"4294967297", 20},
      {"4294967296", 20},
      {"2147483648", 20},
      {"18446744073709551617", 20},
      {std::string(100, '9'), 20},
      {std::string(100, '0') + "5", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leading_song_number(c.text.c_str()), c.value) << c.text;
  }
}

// "4294967297" passes because only the form is judged here; the range is left to
// leading_song_number.
TEST(IsSongNumberTest, TakesOnlyAsciiDigits) {
  for (const char* yes : {"0", "19", "0020", "4294967297"}) {
    EXPECT_TRUE(is_song_number(yes)) << yes;
  }
  for (const char* no : {"", "1x", "-1", "+1", " 1", "\x82\x50", "1 "}) {
    EXPECT_FALSE(is_song_number(no)) << no;
  }
}

}  // namespace
}  // namespace tonbrel
