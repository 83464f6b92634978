// Only the ASCII digits '0' to '9' are digits, whatever the user's code
// page.

#ifndef TONBREL_UTIL_ASCII_H_
#define TONBREL_UTIL_ASCII_H_

namespace tonbrel {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tonbrel

#endif  // TONBREL_UTIL_ASCII_H_
