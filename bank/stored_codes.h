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

struct StoredCodes {
  // In the order of kStoredCodeNames: signed bytes -128 to 127, key bytes
  // 0 to 255, the step count -32768 to 32767.
  int values[kStoredCodeCount];
};

StoredCodes stored_codes(const SongRecord& song);

}  // namespace tonbrel

#endif  // TONBREL_BANK_STORED_CODES_H_
