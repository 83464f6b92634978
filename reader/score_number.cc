#include "reader/score_number.h"

#include <cmath>
#include <cstdlib>

namespace tonbrel {

namespace {

// More digits than any bounded number of a score needs.
constexpr std::size_t kLongestNumber = 64;
// Every whole number up to this is a double too.
constexpr std::int64_t kLargestWhole = std::int64_t{1} << 53;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits at the front of `text`, taken off it.
std::string_view take_digits(std::string_view& text) {
  std::size_t size = 0;
  while (size < text.size() && is_digit(text[size])) ++size;
  std::string_view digits = text.substr(0, size);
  text.remove_prefix(size);
  return digits;
}

// "-12", "+3.5", ".5" and "7." are decimals; "1e3", "0x10", "inf" are not.
bool is_decimal(std::string_view text, bool whole_only) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    text.remove_prefix(1);
  }
  std::size_t digits = take_digits(text).size();
  if (!whole_only && !text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    digits += take_digits(text).size();
  }
  return digits > 0 && text.empty();
}

// A whole decimal of up to this many digits is exact in a double, and read
// without the C library's conversion.
constexpr std::size_t kExactDigits = 15;

// The value of a whole decimal of few digits, which a double holds exactly
// as strtod would give it; empty for any other decimal.
std::optional<double> exact_whole(std::string_view text) {
  bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > kExactDigits) return std::nullopt;
  std::int64_t value = 0;
  for (char digit : text) {
    if (!is_digit(digit)) return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  double exact = static_cast<double>(value);
  return negative ? -exact : exact;
}

}  // namespace

std::string_view collapsed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> read_count(std::string_view text,
                                       std::int64_t lowest,
                                       std::int64_t highest) {
  text = collapsed(text);
  if (!is_decimal(text, true)) return std::nullopt;
  bool negative = text.front() == '-';
  if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  for (char digit : text) {
    value = value * 10 + (digit - '0');
    if (value > kLargestWhole) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::optional<double> read_decimal(std::string_view text, double lowest,
                                   double highest) {
  text = collapsed(text);
  if (text.size() > kLongestNumber || !is_decimal(text, false)) {
    return std::nullopt;
  }
  std::optional<double> whole = exact_whole(text);
  double value = 0;
  if (whole) {
    value = *whole;
  } else {
    char number[kLongestNumber + 1];
    text.copy(number, text.size());
    number[text.size()] = '\0';
    value = std::strtod(number, nullptr);
  }
  if (!(value >= lowest && value <= highest)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> read_whole_decimal(std::string_view text,
                                               std::int64_t lowest,
                                               std::int64_t highest) {
  std::optional<double> value = read_decimal(text, static_cast<double>(lowest),
                                             static_cast<double>(highest));
  if (!value || *value != std::floor(*value)) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

}  // namespace tonbrel
