// The score sheet: an HTML fragment in Shift-JIS for one song, written in
// one pass. A header with the song's name, tempo and tone; a section for
// each of the three parts with its volume and a table of its steps; a footer
// with the program's name and version. The name's bytes are copied from the
// bank, with only the five HTML metacharacters written as entities.

#ifndef TONBREL_SHEET_SCORE_SHEET_H_
#define TONBREL_SHEET_SCORE_SHEET_H_

#include <string_view>

#include "bank/song_bank.h"
#include "sheet/note_names.h"
#include "util/output_writer.h"

namespace tonbrel {

inline constexpr char kVersionText[] = "1.0.1";

struct Tempo {
  int number;  // 1 to 6, or -1 for a code not in the tempo table
  int bpm;     // 0 for a code not in the tempo table
};

Tempo find_tempo(int tempo_code);

// "Ａ", "Ｂ" or "Ｃ" for the sums 0 to 2 of the tone selectors, else "？".
std::string_view tone_text(int selector_sum);

// "Ａ (高)", "Ｂ (中)" or "Ｃ (小)" for the codes 1 to 3, else "？".
std::string_view volume_text(int volume_code);

// REQUIRES: 0 <= song_index < kSongCount.
void write_score_sheet(const SongBank& bank, int song_index, OutputWriter& out);

// REQUIRES: 0 <= part < kPartCount.
void write_part_section(const SongRecord& song, int part,
                        const KeySignature& key, OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_SHEET_SCORE_SHEET_H_
