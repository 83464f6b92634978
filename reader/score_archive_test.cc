/*
 * Builds zip archives in memory, byte by byte, and expects read_score_archive to read the good
 * ones and to refuse each damaged one with its exact message. Entries go through make_zip, and
 * problem_of turns the outcome into text to compare. Damage is made in two ways: the fields of an
 * entry make it wrong as it is written, and set32 or an erase changes a finished copy at offsets
 * that make_zip returns. The record layout in make_zip and the field offsets in the tests
 * therefore have to change together.
 */
#include "reader/score_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

constexpr char kScore[] =
    "<score-partwise><part id=\"P1\"><measure number=\"1\"><attributes>"
    "<divisions>1</divisions></attributes><note><pitch><step>C</step>"
    "<octave>4</octave></pitch><duration>1</duration></note></measure>"
    "</part></score-partwise>";

// Low byte first, as zip stores its numbers; bits above the sixteenth are dropped.
void put16(std::string& to, unsigned value) {
  to += static_cast<char>(value & 0xFF);
  to += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& to, std::uint32_t value) {
  put16(to, value & 0xFFFF);
  put16(to, value >> 16);
}

constexpr unsigned kStored = 0;
constexpr unsigned kDeflated = 8;

// An entry of a zip, and what to make wrong in it.
struct ZipEntry {
  // The tests fill these by position, as in {"score.xml", kScore, 0, 10, 0, kDeflated}, so a field
  // added or moved here changes what those cases mean.
  std::string name;
  std::string data;
  std::uint32_t crc_change = 0;   // XORed into the stored CRC
  // A stored entry gets this as both its packed and its full size; a deflated one keeps its true
  // packed size, so only the size after inflating is wrong.
  std::uint32_t stored_size = 0;  // the size the directory gives; 0: true
  unsigned flags = 0;
  unsigned method = kStored;  // deflated here, or any other left as it is
};

// `data` deflated raw, as a zip holds it.
std::string deflated(const std::string& data) {
  // Negative window bits make zlib write no header or checksum of its own, which a zip entry does
  // not have.
  z_stream stream = {};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
               Z_DEFAULT_STRATEGY);
  // Room for the worst case, so that one call with Z_FINISH can write the whole stream; the string
  // is then cut to what was written.
  std::string packed(deflateBound(&stream, static_cast<uLong>(data.size())),
                     '\0');
  // zlib takes its input through a pointer that is not const, but does not write through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// The bytes that the entry holds in the zip.
std::string held(const ZipEntry& entry) {
  // Called for the local data and again for the directory's packed size; both agree because the
  // same input deflates to the same bytes.
  return entry.method == kDeflated ? deflated(entry.data) : entry.data;
}

// The offsets of a zip's records, and the bytes: local headers and data,
// then the central directory, then its end record.
struct Zip {
  std::string bytes;
  // Both offsets hold for the bytes as built; a test that erases bytes from a copy moves what
  // follows.
  std::size_t directory;
  std::size_t end;
};

Zip make_zip(const std::vector<ZipEntry>& entries) {
  Zip zip;
  std::vector<std::size_t> locals;
  for (const ZipEntry& entry : entries) {
    // Where this entry's local header starts, which its directory record must repeat below.
    locals.push_back(zip.bytes.size());
    put32(zip.bytes, 0x04034b50);
    put16(zip.bytes, 20);
    put16(zip.bytes, entry.flags);
    put16(zip.bytes, entry.method);
    put32(zip.bytes, 0);  // time and date
    // Left zero here, so a reader that trusted the local header would find every entry empty with
    // a CRC of 0.
    put32(zip.bytes, 0);  // CRC, sizes: the directory's count
    put32(zip.bytes, 0);
    put32(zip.bytes, 0);
    put16(zip.bytes, static_cast<unsigned>(entry.name.size()));
    put16(zip.bytes, 0);
    zip.bytes += entry.name + held(entry);
  }
  zip.directory = zip.bytes.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& entry = entries[i];
    // The CRC is of the data before deflating, as zip defines it, so it is the same for either
    // method.
    auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
              static_cast<uInt>(entry.data.size())));
    auto size = static_cast<std::uint32_t>(entry.data.size());
    auto packed = static_cast<std::uint32_t>(held(entry).size());
    // Fixed fields fill 46 bytes before the name: the CRC is at 16, the packed size at 20, the
    // full size at 24 and the local header's offset at 42. The tests patch records by these
    // numbers.
    put32(zip.bytes, 0x02014b50);
    put16(zip.bytes, 20);
    put16(zip.bytes, 20);
    put16(zip.bytes, entry.flags);
    put16(zip.bytes, entry.method);
    put32(zip.bytes, 0);
    // XOR with anything but 0 is sure to give a different CRC.
    put32(zip.bytes, crc ^ entry.crc_change);
    put32(zip.bytes, entry.method == kDeflated ? packed
                     : entry.stored_size != 0  ? entry.stored_size
                                               : size);
    put32(zip.bytes, entry.stored_size != 0 ? entry.stored_size : size);
    put16(zip.bytes, static_cast<unsigned>(entry.name.size()));
    for (int field = 0; field < 4; ++field) put16(zip.bytes, 0);
    put32(zip.bytes, 0);
    put32(zip.bytes, static_cast<std::uint32_t>(locals[i]));
    zip.bytes += entry.name;
  }
  zip.end = zip.bytes.size();
  // The end record is 22 bytes: the directory's size is at 12 and its offset at 16, which a test
  // overwrites.
  put32(zip.bytes, 0x06054b50);
  put32(zip.bytes, 0);
  put16(zip.bytes, static_cast<unsigned>(entries.size()));
  put16(zip.bytes, static_cast<unsigned>(entries.size()));
  put32(zip.bytes, static_cast<std::uint32_t>(zip.end - zip.directory));
  put32(zip.bytes, static_cast<std::uint32_t>(zip.directory));
  put16(zip.bytes, 0);
  return zip;
}

// A container that names `path`, padded with spaces to `size` bytes.
std::string container(const std::string& path, std::size_t size = 0) {
  std::string text = "<container><rootfiles><rootfile full-path=\"" + path +
                     "\"/></rootfiles></container>";
  // White space after the root element is still well-formed XML, so padding changes the length and
  // CRC but not the path that is read. A size below the text's own adds nothing.
  if (size > text.size()) text += std::string(size - text.size(), ' ');
  return text;
}

ZipEntry container_entry(const std::string& text) {
  return {"META-INF/container.xml", text};
}

// An empty string means that the score was read. The memory is new for each call, so no case sees
// what another left, and is on the heap because the container's room alone is 64 KiB.
std::string problem_of(const std::string& file) {
  auto score = std::make_unique<Score>();
  auto arena = std::make_unique<XmlArena>();
  auto memory = std::make_unique<ArchiveMemory>();
  return written_problem(read_score_archive(file, *score, *arena, *memory));
}

// Reads back what put32 wrote, from the highest byte down: 50 4B 03 04 gives 0x04034B50. The cast
// keeps a byte of 0x80 or more from being sign-extended over the others.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Overwrites four bytes in place, so the length and every other offset stay as they were.
void set32(std::string& bytes, std::size_t at, std::uint32_t value) {
  std::string field;
  put32(field, value);
  bytes.replace(at, 4, field);
}

TEST(ScoreArchiveTest, ReadsTheScoreThatItsContainerNames) {
  Zip zip = make_zip(
      {container_entry(container("score.xml")), {"score.xml", kScore}});
  EXPECT_TRUE(is_score_archive(zip.bytes));
  EXPECT_FALSE(is_score_archive("PK"));
  // The signature of an end record, with which a zip without entries begins, is not enough.
  EXPECT_FALSE(is_score_archive("PK\x05\x06"));
  EXPECT_EQ(problem_of(zip.bytes), "");
  // Deflated, and with the first rootfile that has a path.
  ZipEntry packed = container_entry(
      "<container><rootfiles><rootfile/><rootfile media-type=\"x\" "
      "full-path=\"score.xml\"/>"
      "<rootfile full-path=\"other.xml\"/></rootfiles></container>");
  packed.method = kDeflated;
  EXPECT_EQ(
      problem_of(
          make_zip({packed, {"score.xml", kScore, 0, 0, 0, kDeflated}}).bytes),
      "");
}

// Every entry's CRC is checked, whatever its length: a container that
// fills the room exactly is read to its end too.
TEST(ScoreArchiveTest, ChecksEveryEntrysCrcAtAnyLength) {
  const std::string kBadCrc = "the compressed score's CRC or size is wrong";
  struct Case {
    std::size_t container_size;
    std::uint32_t crc_change;
    std::string problem;
  };
  // The container's room is 65536 bytes, so the cases stand one below, at and one above it. At
  // 65537 the CRC is wrong too, but the size is what gets reported.
  const Case cases[] = {
      {65535, 1, kBadCrc},
      {65536, 1, kBadCrc},
      {65537, 1, "the compressed score's container cannot be read"},
      {65535, 0, ""},
      {65536, 0, ""},
  };
  for (const Case& c : cases) {
    ZipEntry entry = container_entry(container("score.xml", c.container_size));
    entry.crc_change = c.crc_change;
    Zip zip = make_zip({entry, {"score.xml", kScore}});
    EXPECT_EQ(problem_of(zip.bytes), c.problem) << c.container_size;
  }
  ZipEntry score = {"score.xml", kScore, 1};
  EXPECT_EQ(
      problem_of(
          make_zip({container_entry(container("score.xml")), score}).bytes),
      kBadCrc);
}

// As LevelDB tests each corruption of its log: each archive is made
// wrong in one way, and each is refused with its own message.
TEST(ScoreArchiveTest, RefusesEachCorruptArchiveWithItsMessage) {
  const ZipEntry kContainer = container_entry(container("score.xml"));
  const ZipEntry kScoreEntry = {"score.xml", kScore};
  Zip good = make_zip({kContainer, kScoreEntry});
  std::string cut_directory = good.bytes;
  // The end record still gives the old size and offset, so the directory it describes now runs 8
  // bytes past the file's end: 30 erased, less the 22 of the end record.
  cut_directory.erase(good.directory + 10, 30);
  std::string offset_past = good.bytes;
  // Far past the file, yet not 0xFFFFFFFF, which in this field would be the mark of a zip64
  // archive.
  set32(offset_past, good.end + 16, 0xFFFFFF00);
  // The score's record in the directory, the last, and its fields.
  const std::size_t record = good.end - 46 - 9;
  std::string zip64 = good.bytes;
  set32(zip64, record + 20, 0xFFFFFFFF);  // the score's packed size
  std::string zip64_size = good.bytes;
  set32(zip64_size, record + 24, 0xFFFFFFFF);
  std::string zip64_offset = good.bytes;
  set32(zip64_offset, record + 42, 0xFFFFFFFF);
  std::string other_record = good.bytes;
  set32(other_record, good.directory, 0x02014b51);
  std::string local_past = good.bytes;
  set32(local_past, record + 42, static_cast<std::uint32_t>(good.bytes.size()));
  std::string other_local = good.bytes;
  // The record's offset field leads to the score's local header, whose signature is then changed
  // by one.
  set32(other_local, get32(good.bytes, record + 42), 0x04034b51);
  ZipEntry encrypted = kScoreEntry;
  // Bit 0 of a zip entry's flags marks it as encrypted.
  encrypted.flags = 0x0009;
  ZipEntry longer = kScoreEntry;
  longer.stored_size = 100000;
  ZipEntry shorter = kScoreEntry;
  // Only the first 10 bytes count as the entry, and their CRC is not the whole score's. The CRC
  // message is expected, not one about XML that stops inside a tag.
  shorter.stored_size = 10;
  // A first block of the reserved type.
  std::string no_inflate =
      make_zip({kContainer, {"score.xml", kScore, 0, 0, 0, kDeflated}}).bytes;
  // A deflate block starts with a final bit and two type bits; 0xFF sets the type to 3, which is
  // reserved.
  no_inflate[no_inflate.find(deflated(kScore))] = '\xFF';
  struct Case {
    const char* what;
    std::string file;
    std::string problem;
  };
  // The score of 33 MiB claims 0xFFFFFFF0 bytes, more than it inflates to, and is still expected
  // to be refused: the claimed size alone must not set the limit. Method 12 gives different
  // messages for the score and for the container.
  const Case cases[] = {
      {"no end record", good.bytes.substr(0, good.end),
       "the compressed score is no zip archive it can read"},
      {"a cut directory", cut_directory,
       "the compressed score's directory is cut short"},
      {"a directory past the file", offset_past,
       "the compressed score's directory is cut short"},
      {"zip64", zip64, "the compressed score is a zip64 archive"},
      {"a zip64 size", zip64_size, "the compressed score is a zip64 archive"},
      {"a zip64 offset", zip64_offset,
       "the compressed score is a zip64 archive"},
      {"shorter than an end record", "PK\x03\x04",
       "the compressed score is no zip archive it can read"},
      {"a directory record of another signature", other_record,
       "the compressed score's directory is cut short"},
      {"a local header past the file", local_past,
       "the compressed score's entry is cut short"},
      {"a local header of another signature", other_local,
       "the compressed score's entry is cut short"},
      {"a path too long to hold",
       make_zip(
           {container_entry(container(std::string(600, 'a'))), kScoreEntry})
           .bytes,
       "the compressed score names a file of too long a path"},
      {"encrypted", make_zip({kContainer, encrypted}).bytes,
       "the compressed score is encrypted"},
      {"a size past the file", make_zip({kContainer, longer}).bytes,
       "the compressed score's entry is cut short"},
      {"a size that is too small", make_zip({kContainer, shorter}).bytes,
       "the compressed score's CRC or size is wrong"},
      {"../",
       make_zip({container_entry(container("../score.xml")), kScoreEntry})
           .bytes,
       "the compressed score names a file outside itself"},
      {"absolute",
       make_zip({container_entry(container("/score.xml")), kScoreEntry}).bytes,
       "the compressed score names a file outside itself"},
      {"no rootfile",
       make_zip({container_entry("<container/>"), kScoreEntry}).bytes,
       "the compressed score's container names no score"},
      {"a missing rootfile", make_zip({kContainer}).bytes,
       "the compressed score has no score.xml"},
      {"no container", make_zip({kScoreEntry}).bytes,
       "the compressed score has no META-INF/container.xml"},
      {"a deflated score's bad CRC",
       make_zip({kContainer, {"score.xml", kScore, 1, 0, 0, kDeflated}}).bytes,
       "the compressed score's CRC or size is wrong"},
      {"a deflated score larger than it says",
       make_zip({kContainer, {"score.xml", kScore, 0, 10, 0, kDeflated}}).bytes,
       "the compressed score inflates past its size"},
      {"a deflated score larger than any, as it says",
       make_zip({kContainer,
                 {"score.xml", kScore + std::string(33 << 20, ' '), 0,
                  0xFFFFFFF0, 0, kDeflated}})
           .bytes,
       "the compressed score inflates past its size"},
      {"bytes that do not inflate", no_inflate,
       "the compressed score does not inflate"},
      {"another method",
       make_zip({kContainer, {"score.xml", kScore, 0, 0, 0, 12}}).bytes,
       "the compressed score uses a method other than deflate"},
      {"a container of another method",
       make_zip(
           {{"META-INF/container.xml", container("score.xml"), 0, 0, 0, 12},
            kScoreEntry})
           .bytes,
       "the compressed score's container cannot be read"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(problem_of(c.file), c.problem) << c.what;
  }
  // Paths are judged by their text, before any entry is looked up: "a/../score.xml" would lead
  // back to the score that is there, and is refused all the same.
  for (const char* path :
       {"", "a\\score.xml", "c:score.xml", "..", "a/../score.xml", "a/.."}) {
    EXPECT_EQ(
        problem_of(
            make_zip({container_entry(container(path)), kScoreEntry}).bytes),
        "the compressed score names a file outside itself")
        << path;
  }
}

}  // namespace
}  // namespace tonbrel
