// A compressed MusicXML score (.mxl): a zip archive whose
// META-INF/container.xml names the score's file, its first rootfile. The
// archive is read from memory through its central directory; an entry is
// stored or deflated, and inflates in chunks, with zlib's memory in a
// fixed arena, into the reader, its CRC and size checked at its end. A
// zip64 or encrypted entry, a path that leaves the archive, an entry that
// inflates past its size and a bad CRC are refused.

#ifndef TONBREL_READER_SCORE_ARCHIVE_H_
#define TONBREL_READER_SCORE_ARCHIVE_H_

#include <cstddef>
#include <string_view>

#include "reader/score.h"

namespace tonbrel {

inline constexpr unsigned char kZipSignature[] = {'P', 'K', 3, 4};

bool is_score_archive(std::string_view file);

// Reads the score that the archive `file` holds. REQUIRES: `score` is not
// shared.
ScoreProblem read_score_archive(std::string_view file, Score& score);

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_ARCHIVE_H_
