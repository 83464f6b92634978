/*
 * Walks a part's steps and lists the notes that sound, with onset, length and pitch. At most one
 * note is open at a time: it sits in the slot at count, and only ending it sets its length and
 * counts it.
 */
#include "bank/part_notes.h"

namespace tonbrel {

namespace {

bool sounds(std::uint8_t note) {
  return note != kRestNote && note_number_of(note) != kNoNote;
}

// Walks the steps, keeping the one note that may be sounding.
class PartWalk {
 public:
  explicit PartWalk(PartNotes& notes) : notes_(notes) {}

  // Call end_sounding first, or a note still open in this slot is overwritten and lost.
  void start(int step, const SpelledPitch& pitch) {
    notes_.notes[notes_.count] = PlayedNote{step, 0, pitch, key_number(pitch)};
    sounding_ = true;
  }
  void end_sounding(int step) {
    if (!sounding_) return;
    PlayedNote& note = notes_.notes[notes_.count++];
    note.length = step - note.onset;
    sounding_ = false;
  }

 private:
  PartNotes& notes_;
  bool sounding_ = false;
};

}  // namespace

void find_part_notes(const SongRecord& song, int part, const KeySignature& key,
                     PartNotes& notes) {
  notes.count = 0;
  notes.end = bounded_step_count(song);
  PartWalk walk(notes);
  for (int s = 0; s < notes.end; ++s) {
    StepWord step = song.step(part, s);
    if (step.note == kEmptyStepMarker) {
      walk.end_sounding(s);
    } else if (span_begins_note(step.span)) {
      walk.end_sounding(s);
      // Checked after the old note has ended, so a rest still cuts it off.
      if (!sounds(step.note)) continue;
      walk.start(s, spell_pitch(step.note, key));
      if (step.span == kNoteBeginsAndEnds) walk.end_sounding(s + 1);
    } else if (step.span == kNoteEnds) {
      walk.end_sounding(s + 1);
    }
  }
  walk.end_sounding(notes.end);
}

}  // namespace tonbrel
