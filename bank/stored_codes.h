// The codes of a song record that a score in another format keeps by name,
// so that the record can be rebuilt from the score exactly: the tempo
// code, the tone selectors, the key bytes, the volume codes and the step
// count as stored. kStoredCodeFields gives each code's name, its field in
// the record and the values that field holds, in the codes' one order,
// for every writer and reader of such a score and of the record.

#ifndef TONBREL_BANK_STORED_CODES_H_
#define TONBREL_BANK_STORED_CODES_H_

#include <cstddef>
#include <string_view>

#include "bank/song_bank.h"

namespace tonbrel {

struct StoredCodes {
  int tempo_code;
  int tone_selector_a;
  int tone_selector_b;
  int sharp_bits;
  int flat_bits;
  int volume_codes[kPartCount];
  int step_count;
};

// One code: its name in a score, its field's offset in the record and
// size in bytes (little-endian), the field's values, and the code itself.
struct StoredCodeField {
  std::string_view name;
  std::size_t offset;
  std::size_t size;
  int lowest;
  int highest;
  int& (*code)(StoredCodes& codes);
};

inline constexpr int kSignedByteLowest = -128;
inline constexpr int kSignedByteHighest = 127;
inline constexpr int kByteHighest = 255;

inline constexpr StoredCodeField kStoredCodeFields[] = {
    {"tonbrel-tempo-code", kTempoCodeOffset, 1, kSignedByteLowest,
     kSignedByteHighest, [](StoredCodes& c) -> int& { return c.tempo_code; }},
    {"tonbrel-tone-selector-a", kToneSelectorAOffset, 1, kSignedByteLowest,
     kSignedByteHighest,
     [](StoredCodes& c) -> int& { return c.tone_selector_a; }},
    {"tonbrel-tone-selector-b", kToneSelectorBOffset, 1, kSignedByteLowest,
     kSignedByteHighest,
     [](StoredCodes& c) -> int& { return c.tone_selector_b; }},
    {"tonbrel-sharp-bits", kSharpBitsOffset, 1, 0, kByteHighest,
     [](StoredCodes& c) -> int& { return c.sharp_bits; }},
    {"tonbrel-flat-bits", kFlatBitsOffset, 1, 0, kByteHighest,
     [](StoredCodes& c) -> int& { return c.flat_bits; }},
    {"tonbrel-volume-code-1", kVolumeCodesOffset, 1, kSignedByteLowest,
     kSignedByteHighest,
     [](StoredCodes& c) -> int& { return c.volume_codes[0]; }},
    {"tonbrel-volume-code-2", kVolumeCodesOffset + 1, 1, kSignedByteLowest,
     kSignedByteHighest,
     [](StoredCodes& c) -> int& { return c.volume_codes[1]; }},
    {"tonbrel-volume-code-3", kVolumeCodesOffset + 2, 1, kSignedByteLowest,
     kSignedByteHighest,
     [](StoredCodes& c) -> int& { return c.volume_codes[2]; }},
    {"tonbrel-step-count", kStepCountOffset, 2, -32768, 32767,
     [](StoredCodes& c) -> int& { return c.step_count; }},
};
inline constexpr int kStoredCodeCount = std::size(kStoredCodeFields);

// The code of a field, read.
inline int code_of(const StoredCodes& codes, const StoredCodeField& field) {
  return field.code(const_cast<StoredCodes&>(codes));
}

StoredCodes stored_codes(const SongRecord& song);

}  // namespace tonbrel

#endif  // TONBREL_BANK_STORED_CODES_H_
