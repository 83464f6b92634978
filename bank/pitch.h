// The pitch of a note byte in a song's key. A note byte names its note by
// its low three bits (1 do to 7 si, 0 no note), its octave by its top three
// bits plus one, and carries a sharp bit and a flat bit. A sharp, from the
// note or the key, wins over any flat; a flat comes from the note or the
// key; nothing cancels the key signature. The key number is the MIDI key of
// that pitch: do of octave 4 is key 60.

#ifndef TONBREL_BANK_PITCH_H_
#define TONBREL_BANK_PITCH_H_

#include <cstdint>

#include "bank/key_signature.h"

namespace tonbrel {

inline constexpr int kSemitonesPerOctave = 12;

enum class Accidental { None, Sharp, Flat };
inline constexpr int kAccidentalCount = 3;

struct SpelledPitch {
  int note_number;  // 0 to 7
  int octave;       // 1 to 8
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
  return SpelledPitch{number, octave_of(note), accidental};
}

// +1 for a sharp, -1 for a flat, 0 for none.
constexpr int semitone_shift(Accidental accidental) {
  return accidental == Accidental::Sharp  ? 1
         : accidental == Accidental::Flat ? -1
                                          : 0;
}

// The semitones of each note number above do (1, do, is 0).
inline constexpr int kSemitonesAboveDo[kNoteNumberSlots] = {0, 0, 2, 4,
                                                            5, 7, 9, 11};

// 12 x (octave + 1) + the semitone of the note above do + its accidental.
// REQUIRES: pitch.note_number is 1 to 7.
constexpr int key_number(const SpelledPitch& pitch) {
  return kSemitonesPerOctave * (pitch.octave + 1) +
         kSemitonesAboveDo[pitch.note_number] +
         semitone_shift(pitch.accidental);
}

// The spelling of MIDI key `key`: its white note, or for a black key the
// sharp of the note below, or with `flats` the flat of the note above. The
// octave may fall outside 1 to 8.
SpelledPitch spell_key_number(int key, bool flats);

}  // namespace tonbrel

#endif  // TONBREL_BANK_PITCH_H_
