// The index of a songbook: a whole HTML5 page in UTF-8 with the bank's file
// name and its twenty songs, each with its number, name and step count,
// and links to its page, its sheet, its MIDI file and its MusicXML score;
// a slot without steps (a step count of 0 or less) is marked as empty and
// has no files.

#ifndef TONBREL_PAGE_BOOK_INDEX_H_
#define TONBREL_PAGE_BOOK_INDEX_H_

#include <string_view>

#include "bank/song_bank.h"
#include "util/output_writer.h"

namespace tonbrel {

// Whether a songbook holds files for the song.
inline bool has_steps(const SongRecord& song) { return song.step_count() > 0; }

// `bank_file_name` is UTF-8. REQUIRES: `out` keeps line feeds.
void write_book_index(const SongBank& bank, std::string_view bank_file_name,
                      OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_PAGE_BOOK_INDEX_H_
