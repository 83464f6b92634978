/*
 * Reads a MusicXML score out of a zip archive held in memory. The container entry is inflated
 * whole and parsed for the path of the score, whose entry is then found and streamed into
 * read_score through read_entry, block by block. Both entries use the one EntryReader and the one
 * inflate arena of ArchiveMemory, and the container's XML parser uses that arena between them, so
 * each user must be finished before the next clears it. An entry's size and CRC are checked when
 * its end is read.
 */
#include "reader/score_archive.h"

#include <expat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "reader/expat_memory.h"
#include "reader/score_reader.h"

namespace tonbrel {

namespace {

// The zip format's records, by their offsets.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
// The comment's length is a 16-bit field, which bounds how far before the file's end the end
// record can begin.
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kLocalSize = 30;
// A 32-bit field with this value says that the real one lies in a zip64 record, so it must not be
// used as a size or an offset.
constexpr std::uint32_t kZip64Mark = 0xFFFFFFFF;
constexpr unsigned kEncrypted = 1;
constexpr unsigned kStored = 0;
constexpr unsigned kDeflated = 8;
// Bounds the inflated bytes whatever size the directory states.
constexpr std::size_t kLargestEntry = 32 * 1024 * 1024;
constexpr char kContainerPath[] = "META-INF/container.xml";
constexpr std::size_t kPathRoom = 512;

// Little-endian, unlike a MIDI file: the bytes 50 4B give 0x4B50. REQUIRES: at + 2 <= file.size(),
// as the index is not checked.
unsigned read16(std::string_view file, std::size_t at) {
  return static_cast<unsigned char>(file[at]) |
         static_cast<unsigned char>(file[at + 1]) << 8;
}

std::uint32_t read32(std::string_view file, std::size_t at) {
  return read16(file, at) | static_cast<std::uint32_t>(read16(file, at + 2))
                                << 16;
}

using Entry = ArchiveEntry;

// The end record's offset, or file.size() when there is none.
std::size_t end_record(std::string_view file) {
  if (file.size() < kEndSize) return file.size();
  std::size_t lowest = file.size() > kEndSize + kLongestComment
                           ? file.size() - kEndSize - kLongestComment
                           : 0;
  // Searches backwards from the last place where a whole record fits. `at` is lowered after the
  // test and before the body, so offset 0 is reached without wrapping: a file of 22 bytes starts
  // at 1, passes 1 > 0 and tests offset 0.
  for (std::size_t at = file.size() - kEndSize + 1; at-- > lowest;) {
    if (read32(file, at) == kEndSignature) return at;
  }
  return file.size();
}

// Finds the entry named `name` through the central directory.
Problem find_entry(std::string_view file, std::string_view name, Entry& entry,
                   RefusalRoom& room) {
  std::size_t end = end_record(file);
  if (end == file.size()) {
    return refusal("the compressed score is no zip archive it can read");
  }
  unsigned count = read16(file, end + 10);
  // The directory's offset is taken from the file's first byte; the check of each entry's
  // signature catches one that leads elsewhere.
  std::size_t at = read32(file, end + 16);
  for (unsigned i = 0; i < count; ++i) {
    if (at + kEntrySize > file.size() || read32(file, at) != kEntrySignature) {
      return refusal("the compressed score's directory is cut short");
    }
    std::size_t name_size = read16(file, at + 28);
    // A directory entry is its fixed part, then name, extra field and comment, each of its own
    // length; all three must be passed to reach the next.
    std::size_t next = at + kEntrySize + name_size + read16(file, at + 30) +
                       read16(file, at + 32);
    if (at + kEntrySize + name_size <= file.size() &&
        file.substr(at + kEntrySize, name_size) == name) {
      // Flags, method, CRC, packed size and full size come from the directory, since a writer that
      // streams its output may leave the last three at zero in the local header.
      entry = Entry{read16(file, at + 8),  read16(file, at + 10),
                    read32(file, at + 16), read32(file, at + 20),
                    read32(file, at + 24), {}};
      std::uint32_t local = read32(file, at + 42);
      if (entry.packed_size == kZip64Mark || entry.size == kZip64Mark ||
          local == kZip64Mark) {
        return refusal("the compressed score is a zip64 archive");
      }
      if (entry.flags & kEncrypted) {
        return refusal("the compressed score is encrypted");
      }
      if (local + kLocalSize > file.size() ||
          read32(file, local) != kLocalSignature) {
        return refusal("the compressed score's entry is cut short");
      }
      // The name's and extra field's lengths are read again from the local header, because its
      // extra field may differ in length from the directory's.
      std::size_t data = local + kLocalSize + read16(file, local + 26) +
                         read16(file, local + 28);
      if (data + entry.packed_size > file.size()) {
        return refusal("the compressed score's entry is cut short");
      }
      // A view, not a copy: `file` must stay in memory while the entry is read.
      entry.data = file.substr(data, entry.packed_size);
      return {};
    }
    at = next;
  }
  return refuse_in(room, nullptr, "the compressed score has no %.*s",
                   static_cast<int>(name.size()), name.data());
}

// zlib's memory, in the arena that its opaque pointer carries.
voidpf inflate_allocate(voidpf arena, uInt items, uInt size) {
  // Widened before the multiplication, so that the product is formed in std::size_t and not in
  // zlib's narrower uInt.
  return static_cast<XmlArena*>(arena)->allocate(
      static_cast<std::size_t>(items) * size);
}
void inflate_release(voidpf arena, voidpf block) {
  static_cast<XmlArena*>(arena)->release(block);
}

// Gives the next bytes of the entry, for read_score and inflate_container alike: their count, 0 at
// the end, or -1 with `problem` set. A problem stays in the reader, so later calls fail too.
// REQUIRES: size > 0, as an empty read would pass for the end.
long read_entry(void* context, char* bytes, std::size_t size,
                Problem& problem) {
  EntryReader& reader = *static_cast<EntryReader*>(context);
  std::size_t count = 0;
  if (reader.entry.method == kStored) {
    std::size_t left = reader.entry.data.size() - reader.given;
    count = left < size ? left : size;
    std::memcpy(bytes, reader.entry.data.data() + reader.given, count);
  } else {
    reader.stream.next_out = reinterpret_cast<Bytef*>(bytes);
    reader.stream.avail_out = static_cast<uInt>(size);
    int status = inflate(&reader.stream, Z_NO_FLUSH);
    count = size - reader.stream.avail_out;
    // Z_BUF_ERROR means that inflate could make no progress, as when its input has run out. That
    // gives a count of 0, and the check of size and CRC below then refuses an entry that stopped
    // early.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      reader.problem = refusal("the compressed score does not inflate");
    }
  }
  reader.given += count;
  // Carries the CRC on from block to block, starting from 0, the value crc32 begins with.
  reader.crc = static_cast<std::uint32_t>(
      crc32(reader.crc, reinterpret_cast<const Bytef*>(bytes),
            static_cast<uInt>(count)));
  // Tested at every block and not just at the end, so that an entry that inflates without end is
  // stopped at the first block past its stated size or the 32 MiB limit.
  if (reader.given > reader.entry.size || reader.given > kLargestEntry) {
    // A count of 0 is the end, the first point where the size and CRC are complete. A caller that
    // stops before it gets bytes that have not been checked.
    reader.problem = refusal("the compressed score inflates past its size");
  } else if (count == 0 && reader.problem.ok() &&
             (reader.given != reader.entry.size ||
              reader.crc != reader.entry.crc)) {
    reader.problem = refusal("the compressed score's CRC or size is wrong");
  }
  if (!reader.problem.ok()) {
    problem = reader.problem;
    return -1;
  }
  return static_cast<long>(count);
}

bool has_known_method(const Entry& entry) {
  return entry.method == kStored || entry.method == kDeflated;
}

// Readies `reader` to give the entry's bytes: false for an inflate that
// cannot start. REQUIRES: has_known_method(entry).
bool open_entry(const Entry& entry, XmlArena& arena, EntryReader& reader) {
  reader = EntryReader{entry, {}, 0, 0, {}};
  // Drops whatever the arena held, so an earlier stream or XML parser in it must be closed by now.
  arena.clear();
  reader.stream.zalloc = inflate_allocate;
  reader.stream.zfree = inflate_release;
  reader.stream.opaque = &arena;
  // zlib declares its input without const but does not write to it.
  reader.stream.next_in =
      reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
  reader.stream.avail_in = static_cast<uInt>(entry.data.size());
  // Negative window bits ask for raw deflate, since a zip entry has neither zlib's header nor its
  // trailer. A stored entry starts no stream, and close_entry ends none for it. zlib's state
  // points back to this stream, so the reader must not be moved or copied while it is open.
  return entry.method == kStored ||
         inflateInit2(&reader.stream, -MAX_WBITS) == Z_OK;
}

void close_entry(EntryReader& reader) {
  if (reader.entry.method == kDeflated) inflateEnd(&reader.stream);
}

// Reads the entry into the score; a problem of the entry's bytes wins
// over what the reader made of them.
Problem read_entry_score(const Entry& entry, Score& score, XmlArena& arena,
                         ArchiveMemory& memory) {
  EntryReader& reader = memory.entry;
  if (!has_known_method(entry)) {
    return refusal("the compressed score uses a method other than deflate");
  }
  if (!open_entry(entry, memory.inflate, reader)) {
    return refusal("the compressed score cannot be inflated");
  }
  // Inflating goes on while the XML is parsed, so the score's arena must be another than
  // memory.inflate.
  Problem problem = read_score(read_entry, &reader, score, arena);
  close_entry(reader);
  return problem;
}

// The container's bytes, inflated whole.
Problem inflate_container(const Entry& entry, ArchiveMemory& memory,
                          std::size_t& size) {
  EntryReader& reader = memory.entry;
  char(&container)[kLargestContainer] = memory.container;
  // The order matters: the entry is opened last, once its size and method have passed, so a
  // refusal here leaves no stream to close. A container that exactly fills the room is let
  // through.
  if (entry.size > sizeof(container) || !has_known_method(entry) ||
      !open_entry(entry, memory.inflate, reader)) {
    return refusal("the compressed score's container cannot be read");
  }
  size = 0;
  long count = 0;
  Problem problem;
  do {
    count = read_entry(&reader, container + size, sizeof(container) - size,
                       problem);
    size += count > 0 ? static_cast<std::size_t>(count) : 0;
  } while (count > 0 && size < sizeof(container));
  // A full room ends the loop before the entry's end has been read: read
  // once past it, so that its size and CRC are checked as at any end.
  if (count > 0) {
    char beyond;
    // Gives 0 where the entry ends just at the room's end. If a byte does come out, the total
    // passes entry.size, which is no larger than the room, and the reader refuses it.
    count = read_entry(&reader, &beyond, sizeof(beyond), problem);
  }
  close_entry(reader);
  // The reader refuses an end at any other size than the entry's, with
  // its problem.
  return problem;
}

// The first rootfile's path, from the container.
struct RootFile {
  char path[kPathRoom];
  bool found;
  bool too_long;  // a path that the room cannot hold is never cut
  // For no_entities, which gets this struct as its context and needs the parser to stop it.
  XML_Parser parser;
};

void XMLCALL container_element(void* context, const XML_Char* name,
                               const XML_Char** attributes) {
  RootFile& root = *static_cast<RootFile*>(context);
  // `found` is set by a full-path attribute and not by the element, so a rootfile without one
  // leaves the search open for the next.
  if (root.found || std::strcmp(name, "rootfile") != 0) return;
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    if (std::strcmp(attributes[i], "full-path") == 0) {
      // Measured before snprintf cuts the path to the room, for find_root_file to refuse: a cut
      // path could name another entry.
      root.too_long = std::strlen(attributes[i + 1]) >= sizeof(root.path);
      std::snprintf(root.path, sizeof(root.path), "%s", attributes[i + 1]);
      root.found = true;
    }
  }
}

void XMLCALL no_entities(void* context, const XML_Char*, int, const XML_Char*,
                         int, const XML_Char*, const XML_Char*, const XML_Char*,
                         const XML_Char*) {
  // Any entity declaration, used or not, stops the parser for good. XML_Parse then returns an
  // error, and the container is refused before an entity can be expanded.
  XML_StopParser(static_cast<RootFile*>(context)->parser, XML_FALSE);
}

Problem find_root_file(std::string_view text, XmlArena& arena, RootFile& root) {
  // Takes over the arena that the container was inflated in, whose stream is closed by now. `text`
  // lies in memory.container, outside the arena, and outlasts this.
  arena.clear();
  // Made before the parser, so that it lasts past XML_ParserFree; Expat's memory functions take no
  // context of their own.
  ExpatArena memory(arena);
  root = RootFile{};
  XML_Parser parser = XML_ParserCreate_MM(nullptr, &kExpatArenaMemory, nullptr);
  if (parser == nullptr) {
    return refusal("the compressed score's container cannot be read");
  }
  root.parser = parser;
  XML_SetUserData(parser, &root);
  XML_SetElementHandler(parser, container_element, nullptr);
  XML_SetEntityDeclHandler(parser, no_entities);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_Status status =
      XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
  XML_ParserFree(parser);
  // XML_TRUE above marks the text as complete, so a container cut short is an error here even if
  // its rootfile was already found.
  if (status != XML_STATUS_OK || !root.found) {
    return refusal("the compressed score's container names no score");
  }
  if (root.too_long) {
    return refusal("the compressed score names a file of too long a path");
  }
  std::string_view path = root.path;
  // Refuses an empty path, one from a root or a drive, and ".." as a whole step at the start, in
  // the middle or at the end. "a/../b.xml" is refused although it stays inside, while "a..b.xml"
  // passes.
  bool outside = path.empty() || path[0] == '/' ||
                 path.find('\\') != path.npos || path.find(':') != path.npos ||
                 path == ".." || path.starts_with("../") ||
                 path.find("/../") != path.npos || path.ends_with("/..");
  if (outside) {
    return refusal("the compressed score names a file outside itself");
  }
  return {};
}

}  // namespace

Problem read_score_archive(std::string_view file, Score& score, XmlArena& arena,
                           ArchiveMemory& memory) {
  Entry entry;
  std::size_t size = 0;
  RootFile root;
  // Each step runs only if those before it succeeded, and the first problem is returned. A missing
  // file's name is written into score.refusal, since `root`, which holds the path, ends with this
  // call.
  Problem problem = find_entry(file, kContainerPath, entry, score.refusal);
  if (problem.ok()) problem = inflate_container(entry, memory, size);
  if (problem.ok()) {
    problem = find_root_file({memory.container, size}, memory.inflate, root);
  }
  if (problem.ok()) {
    problem = find_entry(file, root.path, entry, score.refusal);
  }
  return problem.ok() ? read_entry_score(entry, score, arena, memory) : problem;
}

bool is_score_archive(std::string_view file) {
  // The size is tested first, so that memcmp does not read past a file shorter than the signature.
  return file.size() >= sizeof(kZipSignature) &&
         std::memcmp(file.data(), kZipSignature, sizeof(kZipSignature)) == 0;
}

}  // namespace tonbrel
