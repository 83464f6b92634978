// A compressed MusicXML score (.mxl): a zip archive whose
// META-INF/container.xml names the score's file, its first rootfile. The
// archive is read from memory through its central directory; an entry is
// stored or deflated, and inflates in chunks, with zlib's memory in a
// fixed arena, into the reader, its CRC and size checked at its end. A
// zip64 or encrypted entry, a path that leaves the archive, an entry that
// inflates past its size and a bad CRC are refused.

#ifndef TONBREL_READER_SCORE_ARCHIVE_H_
#define TONBREL_READER_SCORE_ARCHIVE_H_

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/score.h"
#include "reader/xml_arena.h"

namespace tonbrel {

inline constexpr unsigned char kZipSignature[] = {'P', 'K', 3, 4};
inline constexpr std::size_t kLargestContainer = 64 * 1024;

// An entry of the archive, as its central directory gives it.
struct ArchiveEntry {
  unsigned flags;
  unsigned method;
  std::uint32_t crc;
  std::uint32_t packed_size;
  std::uint32_t size;
  std::string_view data;
};

// An entry being inflated into the reader, its CRC and size summed.
struct EntryReader {
  ArchiveEntry entry;
  z_stream stream;
  std::size_t given;  // bytes handed on
  std::uint32_t crc;
  Problem problem;  // of the entry's bytes
};

// The memory that reading an archive works in, which its caller owns:
// zlib's arena (the container's parser shares it), the container's bytes
// and the entry being read, beside the score parser's own arena.
struct ArchiveMemory {
  XmlArena inflate;
  char container[kLargestContainer];
  EntryReader entry;
};

bool is_score_archive(std::string_view file);

// Reads the score that the archive `file` holds, with the score parser's
// memory in `arena`.
Problem read_score_archive(std::string_view file, Score& score, XmlArena& arena,
                           ArchiveMemory& memory);

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_ARCHIVE_H_
