/*
 * Lays out timed notes as a part's step words, and finds the note byte that spells a pitch under a
 * key. The two jobs share no state: write_part_steps copies note bytes unchecked, so spelling
 * comes first.
 */
#include "bank/step_words.h"

namespace tonbrel {

namespace {

// Writes one note or rest from `at`; returns the step after it.
int write_steps(int at, int length, std::uint8_t note, PartSteps& part) {
  for (int step = 0; step < length; ++step) {
    part.steps[at + step] = StepWord{note, span_of(step, length)};
  }
  return at + length;
}

std::optional<std::uint8_t> note_byte_within_octaves(const SpelledPitch& pitch,
                                                     const KeySignature& key) {
  // Tested first because note_byte_of requires octaves 1 to 8.
  if (pitch.octave < kLowestOctave || pitch.octave > kHighestOctave) {
    return std::nullopt;
  }
  return note_byte_of(pitch, key);
}

// The other spelling by one accidental: the note below sharpened, or the
// note above flattened, where that is the same key.
SpelledPitch neighbour_spelling(int key_number_of_note, Accidental accidental) {
  // Overwriting the accidental suits only a natural neighbour: for re, the key below is do sharp,
  // which stays do sharp, and spell_note_byte drops it.
  int shift = semitone_shift(accidental);
  SpelledPitch pitch = spell_key_number(key_number_of_note - shift, false);
  pitch.accidental = accidental;
  return pitch;
}

}  // namespace

void write_part_steps(const WrittenNote* notes, int count, int end,
                      PartSteps& part) {
  for (StepWord& step : part.steps) step = StepWord{kEmptyStepMarker, 0};
  // Without notes, end is ignored: the part stays all markers instead of becoming one long rest.
  if (count == 0) return;
  int at = 0;
  for (int i = 0; i < count; ++i) {
    if (notes[i].onset > at) {
      at = write_steps(at, notes[i].onset - at, kRestNote, part);
    }
    at = write_steps(at, notes[i].length, notes[i].note, part);
  }
  if (end > at) write_steps(at, end - at, kRestNote, part);
}

std::optional<std::uint8_t> spell_note_byte(const SpelledPitch& written,
                                            const KeySignature& key,
                                            bool flats) {
  // Where the key sharpens only fa, a written fa natural is refused, as are both its respellings,
  // and mi sharp is returned.
  if (auto note = note_byte_within_octaves(written, key)) return note;
  int sounding = key_number(written);
  const SpelledPitch spellings[] = {
      spell_key_number(sounding, flats),
      spell_key_number(sounding, !flats),
      neighbour_spelling(sounding, Accidental::Sharp),
      neighbour_spelling(sounding, Accidental::Flat),
  };
  for (const SpelledPitch& pitch : spellings) {
    if (key_number(pitch) != sounding) continue;
    if (auto note = note_byte_within_octaves(pitch, key)) return note;
  }
  return std::nullopt;
}

}  // namespace tonbrel
