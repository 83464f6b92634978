/*
 * Runs the three number readers over texts paired with the value expected, an empty optional
 * standing for a refusal. The table loops stream the text into the failure message, since
 * EXPECT_EQ carries on and its line alone would not tell which row failed.
 */
#include "reader/score_number.h"

#include <gtest/gtest.h>

namespace tonbrel {
namespace {

// Bounds are inclusive: 1000 is read, 1001 refused.
constexpr std::int64_t kBound = 1000;

TEST(ScoreNumberTest, ReadsCountsAsTheSchemaDoes) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> count;
  };
  // "\v" is not among the spaces that collapse. The twenty nines pass 2^53 partway through the
  // digits and are refused there, before the int64 can overflow.
  const Case cases[] = {
      {"4", 4},           {" 4 ", 4},
      {"\t\r\n12\n", 12}, {"+7", 7},
      {"-3", -3},         {"0007", 7},
      {"1000", 1000},     {"-1000", -1000},
      {"1001", {}},       {"-1001", {}},
      {"", {}},           {"  ", {}},
      {"-", {}},          {"4.0", {}},
      {"1e3", {}},        {"0x10", {}},
      {"4 4", {}},        {"four", {}},
      {"\v4", {}},        {"99999999999999999999", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_count(c.text, -kBound, kBound), c.count) << c.text;
  }
}

TEST(ScoreNumberTest, ReadsDecimalsWithNoExponentHexadecimalOrInfinity) {
  struct Case {
    const char* text;
    std::optional<double> decimal;
  };
  // The fractions expected are exact in binary, so EXPECT_EQ can compare doubles without a
  // tolerance.
  const Case cases[] = {
      {"1.5", 1.5}, {" -0.25 ", -0.25}, {".5", 0.5},    {"7.", 7},
      {"+2", 2},    {"1000", 1000},     {"1000.5", {}}, {"1e3", {}},
      {"1E3", {}},  {"0x10", {}},       {"inf", {}},    {"nan", {}},
      {"-inf", {}}, {".", {}},          {"1.2.3", {}},  {"", {}},
      {"1,5", {}},  {"infinity", {}},   {"- 1", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_decimal(c.text, -kBound, kBound), c.decimal) << c.text;
  }
  // A number longer than any bounded one is no number, however it ends.
  EXPECT_EQ(read_decimal("0." + std::string(300, '0') + "1", 0, kBound),
            std::nullopt);
}

TEST(ScoreNumberTest, TakesWholeDecimalsOnly) {
  // 480.0 equals its floor and passes; 480.5 floors to 480 and is refused.
  EXPECT_EQ(read_whole_decimal(" 480.0 ", 0, kBound), 480);
  EXPECT_EQ(read_whole_decimal("480.5", 0, kBound), std::nullopt);
  EXPECT_EQ(read_whole_decimal("1001", 0, kBound), std::nullopt);
  EXPECT_EQ(read_whole_decimal("-1", 0, kBound), std::nullopt);
}

}  // namespace
}  // namespace tonbrel
