// Note names, octaves and accidentals. A note byte names its note by its low
// three bits (1 do to 7 si, 0 no note), its octave by its top three bits
// plus one, and carries a sharp bit and a flat bit. A song's key signature
// adds sharps and flats to chosen notes; a sharp, from the note or the key,
// wins over any flat, and nothing cancels the key signature.

#ifndef TONBREL_SHEET_NOTE_NAMES_H_
#define TONBREL_SHEET_NOTE_NAMES_H_

#include <cstdint>
#include <string_view>

#include "bank/song_bank.h"

namespace tonbrel {

// The Shift-JIS names of note numbers 0 to 7; empty for 0. Fa is written
// with two half-width katakana.
inline constexpr std::string_view kNoteNames[kNoteNumberSlots] = {
    "",         "\x83\x68",  // ド
    "\x83\x8C",              // レ
    "\x83\x7E",              // ミ
    "\xCC\xA7",              // ﾌｧ
    "\x83\x5C",              // ソ
    "\x83\x89",              // ラ
    "\x83\x56",              // シ
};

enum class Accidental { None, Sharp, Flat };
inline constexpr int kAccidentalCount = 3;

// "&nbsp;", "#" or "b".
constexpr std::string_view accidental_mark(Accidental accidental) {
  constexpr std::string_view kMarks[kAccidentalCount] = {"&nbsp;", "#", "b"};
  return kMarks[static_cast<int>(accidental)];
}

// The flags of slot 0 are never set.
struct KeySignature {
  bool sharp[kNoteNumberSlots] = {};
  bool flat[kNoteNumberSlots] = {};
};

// The sharp map from the record's sharp byte, the flat map from its flat
// byte.
KeySignature build_key_signature(const SongRecord& song);

struct SpelledPitch {
  int note_number;  // 0 to 7
  std::string_view name;
  int octave;  // 1 to 8
  Accidental accidental;
};

constexpr SpelledPitch spell_pitch(std::uint8_t note, const KeySignature& key) {
  int number = note_number_of(note);
  Accidental accidental = Accidental::None;
  if ((note & kSharpBit) || key.sharp[number]) {
    accidental = Accidental::Sharp;
  } else if ((note & kFlatBit) || key.flat[number]) {
    accidental = Accidental::Flat;
  }
  return SpelledPitch{number, kNoteNames[number], octave_of(note), accidental};
}

}  // namespace tonbrel

#endif  // TONBREL_SHEET_NOTE_NAMES_H_
