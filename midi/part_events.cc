/*
 * Turns the step words of one part into note-on and note-off events. find_part_events goes through
 * the played steps in order and hands each start and end to a PartWalk, which remembers the one
 * sounding key. Ending a note is harmless when none sounds, so the loop need not track that
 * itself.
 */
#include "midi/part_events.h"

#include <algorithm>

namespace tonbrel {

namespace {

constexpr int kSemitonesPerOctave = 12;
// The semitone of do, re, mi, fa, so, la and si above do.
constexpr int kSemitones[kNoteNumberSlots] = {0, 0, 2, 4, 5, 7, 9, 11};

constexpr int accidental_shift(Accidental accidental) {
  return accidental == Accidental::Sharp  ? 1
         : accidental == Accidental::Flat ? -1
                                          : 0;
}

// Walks the steps, keeping the one note that may be sounding.
class PartWalk {
 public:
  explicit PartWalk(PartEvents& events) : events_(events) {}

  // Call end_sounding first: a key still held here would be overwritten and never get its
  // note-off.
  void start(int tick, int key) {
    events_.events[events_.count++] = NoteEvent{tick, key, true};
    sounding_key_ = key;
  }
  void end_sounding(int tick) {
    if (sounding_key_ < 0) return;
    events_.events[events_.count++] = NoteEvent{tick, sounding_key_, false};
    sounding_key_ = -1;
  }

 private:
  PartEvents& events_;
  int sounding_key_ = -1;
};

bool sounds(std::uint8_t note) {
  return note != kRestNote && note_number_of(note) != kNoNote;
}

}  // namespace

int steps_played(const SongRecord& song) {
  return std::clamp(song.step_count(), 0, kStepsPerPart);
}

// A do sharp in octave 4 gives 12 * 5 + 0 + 1 = 61.
int key_number(const SpelledPitch& pitch) {
  return kSemitonesPerOctave * (pitch.octave + 1) +
         kSemitones[pitch.note_number] + accidental_shift(pitch.accidental);
}

void find_part_events(const SongRecord& song, int part, const KeySignature& key,
                      PartEvents& events) {
  events.count = 0;
  PartWalk walk(events);
  int played = steps_played(song);
  for (int s = 0; s < played; ++s) {
    StepWord step = song.step(part, s);
    int tick = s * kTicksPerBeat;
    int next_tick = tick + kTicksPerBeat;
    if (step.note == kEmptyStepMarker) {
      walk.end_sounding(tick);
    } else if (span_begins_note(step.span)) {
      walk.end_sounding(tick);
      // The earlier note has already been ended, so a rest cuts it off at this step's start.
      if (!sounds(step.note)) continue;
      walk.start(tick, key_number(spell_pitch(step.note, key)));
      if (step.span == kNoteBeginsAndEnds) walk.end_sounding(next_tick);
    } else if (step.span == kNoteEnds) {
      walk.end_sounding(next_tick);
    }
  }
  events.end_tick = played * kTicksPerBeat;
  // Ends a note that the last played step leaves sounding. Each step starts at most one note and
  // each note gives two events, so 256 steps fit kMaxEvents.
  walk.end_sounding(events.end_tick);
}

}  // namespace tonbrel
