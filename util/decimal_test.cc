#include "util/decimal.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tonbrel {
namespace {

// Against the standard library's own digits, at each length's bounds and
// at both ends of an int.
TEST(DecimalTest, WritesTheDigitsThatTheStandardLibraryWrites) {
  const int kNumbers[] = {0,
                          7,
                          9,
                          10,
                          65535,
                          -1,
                          -10,
                          std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::min()};
  for (int number : kNumbers) {
    char room[kLargestNumberSize];
    EXPECT_EQ(std::string(decimal_text(number, room)), std::to_string(number));
  }
}

}  // namespace
}  // namespace tonbrel
