// One song's fields and notes as text, in UTF-8: what tonbrel-edit's
// show prints. A line for each field, as the edits take it, and a line for
// each part in the text of note_text.h, so that a part's line given back
// to the notes edit changes no byte:
//
//   song 3
//   name: Frère Jacques
//   tempo: 12 (126 beats a minute)
//   tone: 0 0
//   key: 0
//   steps: 32
//   volume: 2 2 2
//   part 1: do4 re4 mi4 do4
//   part 2: r:8 do4 re4
//   part 3:

#ifndef TONBREL_LIST_SONG_SHOW_H_
#define TONBREL_LIST_SONG_SHOW_H_

#include "bank/song_bank.h"
#include "util/output_writer.h"

namespace tonbrel {

// REQUIRES: 0 <= song < kSongCount.
void write_song_show(const SongBank& bank, int song, OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_LIST_SONG_SHOW_H_
