#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tonbrel {
namespace {

TEST(Utf8Test, EncodesEachLengthAtItsBounds) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case kCases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFF8C, "\xEF\xBE\x8C"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : kCases) {
    char bytes[kLargestUtf8Size];
    EXPECT_EQ(std::string(encode_utf8(c.code_point, bytes)), c.bytes)
        << std::hex << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
}  // namespace tonbrel
