/*
 * Reads song numbers from text without overflow.
 */
#include "cli/song_number.h"

#include "bank/bank_format.h"

namespace tonbrel {

namespace {
constexpr int kDecimalBase = 10;
}  // namespace

int leading_song_number(const char* text) {
  int value = 0;
  // The bound is tested before each digit: "199" goes 1, 19, 199 and stops, so `value` never
  // passes 199.
  for (; is_ascii_digit(*text) && value < kSongCount; ++text) {
    value = value * kDecimalBase + (*text - '0');
  }
  return value < kSongCount ? value : kSongCount;
}

bool is_song_number(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (!is_ascii_digit(*text)) return false;
  }
  return true;
}

}  // namespace tonbrel
