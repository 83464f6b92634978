#include "sheet/note_names.h"

namespace tonbrel {

namespace {

constexpr FixedText kSharpMark("#");
constexpr FixedText kFlatMark("b");
constexpr FixedText kNoMark("&nbsp;");

void set_flags(std::uint8_t key_bits, const NoteNumber (&notes)[kKeyBitCount],
               bool (&flags)[kNoteNumberSlots]) {
  for (int bit = 0; bit < kKeyBitCount; ++bit) {
    if (key_bits & (1u << bit)) flags[notes[bit]] = true;
  }
}

CrLfText accidental(std::uint8_t note, const KeySignature& key) {
  int number = note_number_of(note);
  if ((note & kSharpBit) || key.sharp[number]) return kSharpMark;
  if ((note & kFlatBit) || key.flat[number]) return kFlatMark;
  return kNoMark;
}

}  // namespace

KeySignature build_key_signature(const SongRecord& song) {
  KeySignature key;
  set_flags(song.sharp_bits(), kSharpKeyNotes, key.sharp);
  set_flags(song.flat_bits(), kFlatKeyNotes, key.flat);
  return key;
}

SpelledPitch spell_pitch(std::uint8_t note, const KeySignature& key) {
  int number = note_number_of(note);
  return SpelledPitch{number, note_name(number), octave_of(note),
                      accidental(note, key)};
}

}  // namespace tonbrel
