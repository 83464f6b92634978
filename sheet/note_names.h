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
#include "util/output_writer.h"

namespace tonbrel {

namespace note_name_texts {
inline constexpr FixedText kNone("");
inline constexpr FixedText kDo("\x83\x68");  // ド
inline constexpr FixedText kRe("\x83\x8C");  // レ
inline constexpr FixedText kMi("\x83\x7E");  // ミ
inline constexpr FixedText kFa("\xCC\xA7");  // ﾌｧ, two half-width katakana
inline constexpr FixedText kSo("\x83\x5C");  // ソ
inline constexpr FixedText kLa("\x83\x89");  // ラ
inline constexpr FixedText kSi("\x83\x56");  // シ
inline constexpr CrLfText kByNumber[kNoteNumberSlots] = {kNone, kDo, kRe, kMi,
                                                         kFa,   kSo, kLa, kSi};
}  // namespace note_name_texts

// The Shift-JIS name of note number 0 to 7; empty for 0.
constexpr CrLfText note_name(int note_number) {
  return note_name_texts::kByNumber[note_number];
}

// The flags of slot 0 are never set.
struct KeySignature {
  bool sharp[kNoteNumberSlots] = {};
  bool flat[kNoteNumberSlots] = {};
};

// The sharp map from record byte 140, the flat map from byte 141.
KeySignature build_key_signature(const SongRecord& song);

struct SpelledPitch {
  int note_number;      // 0 to 7
  CrLfText name;        // note_name(note_number)
  int octave;           // 1 to 8
  CrLfText accidental;  // "#", "b" or "&nbsp;"
};

SpelledPitch spell_pitch(std::uint8_t note, const KeySignature& key);

}  // namespace tonbrel

#endif  // TONBREL_SHEET_NOTE_NAMES_H_
