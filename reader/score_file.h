// A score file's bytes read for the import: a Standard MIDI File by its
// header, a compressed score (.mxl) by its archive's signature, else a
// MusicXML document; and read again, keeping only the notes of the lines
// and measures that the import takes, where they did not all fit the
// first time. Also the options' texts, as the programs and the page take
// them.

#ifndef TONBREL_READER_SCORE_FILE_H_
#define TONBREL_READER_SCORE_FILE_H_

#include <string_view>

#include "reader/score.h"
#include "reader/song_import.h"

namespace tonbrel {

inline constexpr std::size_t kLargestScore = 32 * 1024 * 1024;
inline constexpr char kScoreTooLarge[] = "the score is larger than 32 MiB";

// `grid`: notes a whole that a MIDI file's notes move to, or 0. Bytes
// larger than kLargestScore are refused.
Problem read_score_file(std::string_view bytes, const ImportOptions& options,
                        int grid, ImportWorkspace& work);

// "1,3": one to three line numbers.
bool parse_import_lines(const char* text, ImportOptions& options);

// "12-24": two measure numbers, each as its measure's number attribute.
bool parse_import_measures(const char* text, ImportOptions& options);

// "1/16": a grid of notes a whole (8, 12, 16, 24 or 32).
bool parse_import_grid(std::string_view text, int& grid);

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_FILE_H_
