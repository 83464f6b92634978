// The song list: one line for each of the twenty songs, song 0 first, with
// its index, its name left-aligned in 30 bytes (a longer name is written
// whole) and its stored step count as a signed number.

#ifndef TONBREL_LIST_SONG_LIST_H_
#define TONBREL_LIST_SONG_LIST_H_

#include <string_view>

#include "bank/song_bank.h"
#include "util/output_writer.h"

namespace tonbrel {

void write_song_list(const SongBank& bank, OutputWriter& out);

// The same list with its names in UTF-8, converted from code page 932,
// each control character and each byte that decodes to nothing as
// U+FFFD; the names are padded by their Shift-JIS bytes, as above.
void write_utf8_song_list(const SongBank& bank, OutputWriter& out);

// A song's name in UTF-8, as the list above writes it: every control
// character and every byte that decodes to nothing as U+FFFD, so that the
// name keeps its one line.
void write_utf8_song_name(std::string_view name, OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_LIST_SONG_LIST_H_
