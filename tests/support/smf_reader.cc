#include "tests/support/smf_reader.h"

#include <cstdint>

namespace tonbrel {

namespace {

class SmfReader {
 public:
  SmfReader(const unsigned char* bytes, std::size_t size)
      : at_(bytes), end_(bytes + size) {}

  const char* read_file() {
    if (!take_tag("MThd") || take_u32() != 6) return fail("a header chunk");
    if (take_u16() != 1 || take_u16() != 4 || take_u16() != 480) {
      return fail("format 1, four tracks, 480 ticks a beat");
    }
    for (int track = 0; track < 4 && problem_ == nullptr; ++track) {
      read_track();
    }
    if (problem_ == nullptr && at_ != end_)
      fail("nothing after the last track");
    return problem_ != nullptr ? problem_ : "";
  }

 private:
  const char* fail(const char* what) {
    if (problem_ == nullptr) problem_ = what;
    at_ = end_;
    return problem_;
  }
  unsigned take_byte() {
    if (at_ == end_) {
      fail("no byte past the end");
      return 0;
    }
    return *at_++;
  }
  bool take_tag(const char* tag) {
    bool same = true;
    for (int i = 0; i < 4; ++i) {
      same = take_byte() == static_cast<unsigned char>(tag[i]) && same;
    }
    return same;
  }
  unsigned take_u16() { return take_byte() << 8 | take_byte(); }
  std::uint32_t take_u32() { return take_u16() << 16 | take_u16(); }
  std::uint32_t take_variable_length() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned byte = take_byte();
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) return value;
    }
    fail("a variable-length number of at most four bytes");
    return 0;
  }

  void read_track() {
    if (!take_tag("MTrk")) {
      fail("a track chunk");
      return;
    }
    std::uint32_t length = take_u32();
    if (static_cast<std::size_t>(end_ - at_) < length) {
      fail("a track no longer than the file");
      return;
    }
    const unsigned char* track_end = at_ + length;
    bool ended = false;
    while (at_ < track_end && problem_ == nullptr) {
      if (ended) fail("nothing after the end of track");
      take_variable_length();
      unsigned status = take_byte();
      if (status == 0xFF) {
        unsigned type = take_byte();
        std::uint32_t size = take_variable_length();
        if (static_cast<std::size_t>(track_end - at_) < size) {
          fail("a meta event inside its track");
        } else {
          at_ += size;
        }
        ended = type == 0x2F && size == 0;
      } else if ((status & 0xE0) != 0x80 || (status & 0x0F) >= 3) {
        fail("a note on or off on channels 0 to 2");
      } else if (take_byte() >= 0x80 || take_byte() >= 0x80) {
        fail("two data bytes");
      }
    }
    if (problem_ == nullptr && (at_ != track_end || !ended)) {
      fail("a track closed by its end of track");
    }
  }

  const unsigned char* at_;
  const unsigned char* end_;
  const char* problem_ = nullptr;
};

}  // namespace

const char* smf_problem(const unsigned char* bytes, std::size_t size) {
  return SmfReader(bytes, size).read_file();
}

}  // namespace tonbrel
