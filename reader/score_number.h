// The one rule by which the import reads every number of a score, as the
// MusicXML schema reads its numbers: the spaces around a number collapse;
// a count is an optional sign and decimal digits; a decimal may also have
// a point and a fraction, and never an exponent, a hexadecimal form, inf
// or nan. Each number is bounded where it is read, so that no later sum or
// product of the score's numbers can overflow or wrap.

#ifndef TONBREL_READER_SCORE_NUMBER_H_
#define TONBREL_READER_SCORE_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace tonbrel {

// `text` without the spaces around it.
std::string_view collapsed(std::string_view text);

// The count that `text` holds, or nothing where it holds none or one
// outside lowest to highest. REQUIRES: both bounds lie within 2^53, where
// every count is a double.
std::optional<std::int64_t> read_count(std::string_view text,
                                       std::int64_t lowest,
                                       std::int64_t highest);

// The decimal that `text` holds, or nothing where it holds none or one
// outside lowest to highest.
std::optional<double> read_decimal(std::string_view text, double lowest,
                                   double highest);

// A decimal that must be whole, such as a count of divisions.
// REQUIRES: both bounds lie within 2^53.
std::optional<std::int64_t> read_whole_decimal(std::string_view text,
                                               std::int64_t lowest,
                                               std::int64_t highest);

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_NUMBER_H_
