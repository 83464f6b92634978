// The score sheet: an HTML fragment in Shift-JIS for one song, written in
// one pass. A header with the song's name, tempo and tone; a section for
// each of the three parts with its volume and a table of its steps; a footer
// with the program's name and version. The name's bytes are copied from the
// bank, with only the five HTML metacharacters written as entities.

#ifndef TONBREL_SHEET_SCORE_SHEET_H_
#define TONBREL_SHEET_SCORE_SHEET_H_

#include "bank/key_signature.h"
#include "bank/song_bank.h"
#include "util/output_writer.h"

namespace tonbrel {

// REQUIRES: 0 <= song_index < kSongCount.
void write_score_sheet(const SongBank& bank, int song_index, OutputWriter& out);

// REQUIRES: 0 <= part < kPartCount.
void write_part_section(const SongRecord& song, int part,
                        const KeySignature& key, OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_SHEET_SCORE_SHEET_H_
