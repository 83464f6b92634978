// The MIDI reader's second half: a file's notes, read with their onsets
// and ends as the file gives them, put on the song's grid and its
// measures. Internal to reader/.

#ifndef TONBREL_READER_MIDI_GRID_H_
#define TONBREL_READER_MIDI_GRID_H_

#include <cstdint>

#include "reader/midi_file.h"
#include "reader/score.h"

namespace tonbrel {

inline constexpr std::int64_t kUnitsPerTick = 24;

// How far the grid moved the notes: how many, and the farthest, in units.
struct GridMoves {
  int count;
  std::int64_t largest;
};

// Moves the notes onto the grid, cuts a note where the next onset of its
// line falls while it sounds, marks chords, and sets the score's length
// from `track_end`, the last track's end. `in_line_order` says that the
// notes are known to be in line and time order (no track held notes of two
// lines), so that they need no test. REQUIRES: each note's duration holds
// its end; its line is final.
GridMoves place_notes_on_grid(Score& score, MidiMemory& memory,
                              std::int64_t track_end, int grid_per_whole,
                              bool in_line_order);

// The measures of the time signatures (4/4 before the first) up to the
// score's length.
void build_measures(Score& score, MidiMemory& memory);

}  // namespace tonbrel

#endif  // TONBREL_READER_MIDI_GRID_H_
