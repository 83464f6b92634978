// The notes that one part of a song plays, from the walk of its steps. One
// step is one beat. A part plays the song's step count, bounded to its 256
// steps, of steps. A step that begins a note (span code 0x80 or 0xC0) ends
// any note still sounding; a rest, an empty step (note byte 0xFF) or a note
// byte whose note number is 0 sounds nothing, and an empty step ends the
// sounding note too; span code 0x40 ends the sounding note after its step,
// 0xC0 ends the new note after its own. A note still sounding ends with the
// part. The notes come in time order and never overlap; every silence
// between them, and before the first or after the last, is a rest.

#ifndef TONBREL_BANK_PART_NOTES_H_
#define TONBREL_BANK_PART_NOTES_H_

#include "bank/pitch.h"

namespace tonbrel {

struct PlayedNote {
  int onset;   // the step on which it begins
  int length;  // in steps, at least 1
  SpelledPitch pitch;
  int key;  // the MIDI key number
};

struct PartNotes {
  PlayedNote notes[kStepsPerPart];
  int count = 0;
  int end = 0;  // the steps that the part plays
};

// REQUIRES: 0 <= part < kPartCount.
void find_part_notes(const SongRecord& song, int part, const KeySignature& key,
                     PartNotes& notes);

}  // namespace tonbrel

#endif  // TONBREL_BANK_PART_NOTES_H_
