// The check that every fuzz target which changes a bank makes of a song it
// leaves: the sheet, the MIDI file and the MusicXML score are written as
// the programs write them, and the MIDI file is read back by the tests'
// own reader.

#ifndef TONBREL_FUZZ_SONG_WRITERS_H_
#define TONBREL_FUZZ_SONG_WRITERS_H_

#include "bank/song_bank.h"

namespace tonbrel {

// The MIDI reader's problem with the song's file, or "" when every writer
// took the song. REQUIRES: 0 <= song < kSongCount.
const char* song_writers_problem(const SongBank& bank, int song);

}  // namespace tonbrel

#endif  // TONBREL_FUZZ_SONG_WRITERS_H_
