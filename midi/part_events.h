// The notes that one part of a song plays, as note-on and note-off events
// in time order. One step lasts one beat of kTicksPerBeat ticks; a song
// plays its step count, bounded to 0..256, of steps. A step that begins a
// note ends any note still sounding; a rest, an empty step (note byte 0xFF)
// or a note byte whose note number is 0 sounds nothing; span code 0x40 ends
// the sounding note after its step, 0xC0 ends the new note after its own.
// At the same tick a note-off always comes before a note-on.

#ifndef TONBREL_MIDI_PART_EVENTS_H_
#define TONBREL_MIDI_PART_EVENTS_H_

#include "bank/song_bank.h"
#include "sheet/note_names.h"

namespace tonbrel {

inline constexpr int kTicksPerBeat = 480;

struct NoteEvent {
  int tick;
  int key;  // the MIDI key number, 60 for do of octave 4
  bool on;
};

struct PartEvents {
  static constexpr int kMaxEvents = 2 * kStepsPerPart;
  NoteEvent events[kMaxEvents];
  int count = 0;
  int end_tick = 0;  // where the part's track ends
};

// The step count bounded to 0..256.
int steps_played(const SongRecord& song);

// 12 x (octave + 1) + the semitone of the note + its accidental.
// REQUIRES: pitch.note_number is 1 to 7.
int key_number(const SpelledPitch& pitch);

// REQUIRES: 0 <= part < kPartCount.
void find_part_events(const SongRecord& song, int part, const KeySignature& key,
                      PartEvents& events);

}  // namespace tonbrel

#endif  // TONBREL_MIDI_PART_EVENTS_H_
