// A song as a whole HTML5 page in UTF-8 that prints well: the sheet's
// header (name, tempo, tone), each part's volume and steps, and a legend.
// The steps are marked as the sheet marks them (bank/step_marks.h), in
// groups of eight that flow side by side as far as the screen or the paper
// allows. Every word of the bank is converted from Shift-JIS and escaped;
// the page carries no script.

#ifndef TONBREL_PAGE_SONG_PAGE_H_
#define TONBREL_PAGE_SONG_PAGE_H_

#include "bank/song_bank.h"
#include "util/output_writer.h"

namespace tonbrel {

// REQUIRES: 0 <= song_index < kSongCount; `out` keeps line feeds.
void write_song_page(const SongBank& bank, int song_index, OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_PAGE_SONG_PAGE_H_
