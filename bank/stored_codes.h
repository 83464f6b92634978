// The codes of a song record that a score in another format keeps by name,
// so that the record can be rebuilt from the score exactly: the tempo
// code, the tone selectors, the key bytes, the volume codes and the step
// count as stored. Each code has one name, here, for every writer and
// reader of such a score.

#ifndef TONBREL_BANK_STORED_CODES_H_
#define TONBREL_BANK_STORED_CODES_H_

#include <string_view>

#include "bank/song_bank.h"

namespace tonbrel {

inline constexpr int kStoredCodeCount = 9;

inline constexpr std::string_view kStoredCodeNames[kStoredCodeCount] = {
    "tonbrel-tempo-code",      "tonbrel-tone-selector-a",
    "tonbrel-tone-selector-b", "tonbrel-sharp-bits",
    "tonbrel-flat-bits",       "tonbrel-volume-code-1",
    "tonbrel-volume-code-2",   "tonbrel-volume-code-3",
    "tonbrel-step-count",
};

// The values that each code's field can hold, in the same order: signed
// bytes, the key bytes, then the step count's signed 16 bits.
struct StoredCodeRange {
  int lowest;
  int highest;
};
inline constexpr StoredCodeRange kStoredCodeRanges[kStoredCodeCount] = {
    {-128, 127}, {-128, 127}, {-128, 127}, {0, 255},        {0, 255},
    {-128, 127}, {-128, 127}, {-128, 127}, {-32768, 32767},
};

struct StoredCodes {
  // In the order of kStoredCodeNames, each within its range.
  int values[kStoredCodeCount];
};

StoredCodes stored_codes(const SongRecord& song);

}  // namespace tonbrel

#endif  // TONBREL_BANK_STORED_CODES_H_
