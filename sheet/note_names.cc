#include "sheet/note_names.h"

namespace tonbrel {

namespace {

constexpr std::uint8_t kNoteNumberMask = 0x07;
constexpr std::uint8_t kSharpBit = 0x08;
constexpr std::uint8_t kFlatBit = 0x10;
constexpr int kOctaveShift = 5;
constexpr int kKeyBitCount = 5;  // bits 5 to 7 of a key byte mean nothing

// The note each key byte bit (0 to 4) acts on.
constexpr int kSharpedNotes[kKeyBitCount] = {1, 2, 4, 5, 6};  // do re fa so la
constexpr int kFlattedNotes[kKeyBitCount] = {2, 3, 5, 6, 7};  // re mi so la si

constexpr FixedText kSharpMark("#");
constexpr FixedText kFlatMark("b");
constexpr FixedText kNoMark("&nbsp;");

void set_flags(std::uint8_t key_bits, const int (&notes)[kKeyBitCount],
               bool (&flags)[kNoteNumberSlots]) {
  for (int bit = 0; bit < kKeyBitCount; ++bit) {
    if (key_bits & (1u << bit)) flags[notes[bit]] = true;
  }
}

TranslatedText accidental(std::uint8_t note, const KeySignature& key) {
  int number = note & kNoteNumberMask;
  if ((note & kSharpBit) || key.sharp[number]) return kSharpMark;
  if ((note & kFlatBit) || key.flat[number]) return kFlatMark;
  return kNoMark;
}

}  // namespace

KeySignature build_key_signature(const SongRecord& song) {
  KeySignature key;
  set_flags(song.sharp_bits(), kSharpedNotes, key.sharp);
  set_flags(song.flat_bits(), kFlattedNotes, key.flat);
  return key;
}

SpelledPitch spell_pitch(std::uint8_t note, const KeySignature& key) {
  int number = note & kNoteNumberMask;
  return SpelledPitch{number, note_name(number), (note >> kOctaveShift) + 1,
                      accidental(note, key)};
}

}  // namespace tonbrel
