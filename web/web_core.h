// What the core's C interface for the page shares between its files: the
// open bank, the one output that the page reads after each call, and the
// writer that fills it. The page is one thread, and each call makes one
// output, which the next call replaces.

#ifndef TONBREL_WEB_WEB_CORE_H_
#define TONBREL_WEB_WEB_CORE_H_

#include <string_view>

#include "bank/song_bank.h"
#include "util/output_writer.h"

#define TONBREL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace tonbrel::web {

// The bank that every write and edit reads and changes.
SongBank& open_bank();

// The output is `bytes`; gives their size.
int set_output(std::string_view bytes);

// A text output in UTF-8 with line feeds: begun empty, then ended into
// the output, giving its size.
OutputWriter& begin_text();
int end_text(OutputWriter& writer);

// A song or part number out of range, which is the page's own problem.
inline constexpr std::string_view kNoSuchSong = "no such song or part";

inline bool is_song(int song) { return song >= 0 && song < kSongCount; }

}  // namespace tonbrel::web

#endif  // TONBREL_WEB_WEB_CORE_H_
