// A Standard MIDI File (format 0 or 1, timed in ticks a quarter) read as
// the flat score that the import maps into a song. Each track and channel
// that holds notes is a line, in file order; a file laid out as
// tonbrel-midi writes it (a first track of no notes and three of one
// channel each) gives those three tracks as its three lines, empty or not.
// Channel 10, the drums, is left out. A note-on of velocity 0 is a
// note-off; a note that begins while its line's note sounds cuts that note
// there; notes of a line that begin together are a chord; a note never
// turned off ends with its track. Onsets stay where they are when they
// keep a grid of a 32nd note or longer, and move to the nearest 16th (or
// to the grid that the reading asks for) when they do not; the step is
// then the longest value that divides every onset and the last track's
// end, and every note's end moves to the nearest step (at least one step
// after its onset). The song ends at the later of the last note's end and
// the last track's end. The first tempo, key signature and name are the
// song's; each line's first velocity is its volume. Measures follow the
// time signatures, 4/4 where there are none.

#ifndef TONBREL_READER_MIDI_FILE_H_
#define TONBREL_READER_MIDI_FILE_H_

#include <cstdint>
#include <string_view>

#include "reader/midi_track.h"
#include "reader/score.h"

namespace tonbrel {

inline constexpr int kMostTimeSignatures = 256;

// What a reading may ask: a grid in notes a whole (8, 12, 16, 24 or 32;
// 0 for the rule above), and whether the drums refuse the file.
struct MidiReading {
  int grid;
  bool strict;
};

// What a key of a channel sounds: no note, a note that the reading does
// not keep, or the index in Score::notes of the note that it keeps.
inline constexpr int kSilentKey = -1;
inline constexpr int kUnkeptNote = -2;

// A key's spelling, in the fields of a score note.
struct KeySpelling {
  int step;  // 0 C to 6 B
  int alter;
  int octave;
};

struct TimeSignature {
  std::int64_t at;  // in the score's units
  int numerator;
  int denominator;  // a power of two
};

// A (track, channel) of the file that holds notes, as a line.
struct MidiLine {
  int track;  // from 0
  int channel;
  int program;  // -1 where none is set
  std::string_view name;
  bool pitched;  // it holds a note that the reading keeps
};

// The memory that reading a MIDI file works in, which its caller owns.
struct MidiMemory {
  int sounding[kMidiChannelCount][kMidiKeyCount];
  KeySpelling spellings[kMidiKeyCount];       // of each key, in the file's key
  std::int64_t onset_moves[kMostScoreNotes];  // in units
  MidiLine lines[kMostScoreLines];
  TimeSignature signatures[kMostTimeSignatures];
  int signature_count;
};

// REQUIRES: is_midi_file(file). `score.choice` is kept.
Problem read_midi_file(std::string_view file, const MidiReading& reading,
                       Score& score, MidiMemory& memory);

}  // namespace tonbrel

#endif  // TONBREL_READER_MIDI_FILE_H_
