// An int in decimal digits, with "-" before a negative one, as the
// programs write a number into text: written from the end of a room that
// the caller holds, which the digits then view.

#ifndef TONBREL_UTIL_DECIMAL_H_
#define TONBREL_UTIL_DECIMAL_H_

#include <cstddef>
#include <string_view>

namespace tonbrel {

// The most bytes of an int's digits.
inline constexpr std::size_t kLargestNumberSize = 11;  // "-2147483648"

constexpr std::string_view decimal_text(int number,
                                        char (&room)[kLargestNumberSize]) {
  constexpr unsigned kBase = 10;
  std::size_t at = kLargestNumberSize;
  unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number)
                                  : static_cast<unsigned>(number);
  do {
    room[--at] = static_cast<char>('0' + magnitude % kBase);
    magnitude /= kBase;
  } while (magnitude != 0);
  if (number < 0) room[--at] = '-';
  return {room + at, kLargestNumberSize - at};
}

}  // namespace tonbrel

#endif  // TONBREL_UTIL_DECIMAL_H_
