// A song as a whole HTML5 page in UTF-8 that prints well: the sheet's
// header (name, tempo, tone), each part's volume and steps, and a legend.
// The steps are marked as the sheet marks them (bank/step_marks.h), in
// groups of eight that flow side by side as far as the screen or the paper
// allows. Every word of the bank is converted from Shift-JIS and escaped;
// the page carries no script. The web page shows the same layout in its
// own view.

#ifndef TONBREL_PAGE_SONG_PAGE_H_
#define TONBREL_PAGE_SONG_PAGE_H_

#include <string_view>

#include "bank/song_bank.h"
#include "util/output_writer.h"

namespace tonbrel {

// What the marks of a sheet mean, in UTF-8, with no markup.
inline constexpr std::string_view kSheetLegend =
    "\xE2\x96\xA1 a rest; - the note goes on; the bar under a step: at the "
    "right, a note begins; at the left, it ends; short in the middle, a "
    "one-step note; the whole width, it goes on. The tempo is its number in "
    "the tempo table (1 to 6, -1 for none) and its beats a minute; the tone "
    "is the letter of the tone selectors.";

// REQUIRES: 0 <= song_index < kSongCount; `out` keeps line feeds.
void write_song_page(const SongBank& bank, int song_index, OutputWriter& out);

// The same song as a fragment for the web page's view: the tempo and tone,
// and each part with its volume and its groups, a group a box that holds
// each step's name, accidental and bar cells in turn. It holds no word of
// the bank's own. REQUIRES: as for write_song_page.
void write_song_view(const SongBank& bank, int song_index, OutputWriter& out);

// One part of that view, as write_song_view writes it, for a view that
// shows the part again after an edit of it. REQUIRES: as for
// write_song_page; 0 <= part < kPartCount.
void write_part_view(const SongBank& bank, int song_index, int part,
                     OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_PAGE_SONG_PAGE_H_
