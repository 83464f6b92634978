// Note names, octaves and accidentals. A note byte names its note by its low
// three bits (1 do to 7 si, 0 no note), its octave by its top three bits
// plus one, and carries a sharp bit (0x08) and a flat bit (0x10). A song's
// key signature adds sharps and flats to chosen notes; a sharp, from the note
// or the key, wins over any flat, and nothing cancels the key signature.

#ifndef TONBREL_SHEET_NOTE_NAMES_H_
#define TONBREL_SHEET_NOTE_NAMES_H_

#include <cstdint>
#include <string_view>

#include "bank/song_bank.h"

namespace tonbrel {

// Note numbers 1 to 7; slot 0 (no note) is never set.
inline constexpr int kNoteNumberSlots = 8;

struct KeySignature {
  bool sharp[kNoteNumberSlots] = {};
  bool flat[kNoteNumberSlots] = {};
};

// The sharp map from record byte 140, the flat map from byte 141.
KeySignature build_key_signature(const SongRecord& song);

struct SpelledPitch {
  std::string_view name;        // Shift-JIS, empty for note number 0
  int octave;                   // 1 to 8
  std::string_view accidental;  // "#", "b" or "&nbsp;"
};

SpelledPitch spell_pitch(std::uint8_t note, const KeySignature& key);

}  // namespace tonbrel

#endif  // TONBREL_SHEET_NOTE_NAMES_H_
