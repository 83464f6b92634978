/*
 * Checks a MIDI file in one forward pass, in which the take_ methods read bytes and advance a
 * shared position. The first failure is kept and moves that position to the end, so reading winds
 * down and later failures cannot replace the message. With a step count of 0 or more, the pass
 * also follows which keys sound and checks the tempo and each track's length; with -1 it looks at
 * the structure alone. The messages word what the file should have held, not what was found.
 */
#include "tests/support/smf_reader.h"

#include <cstdint>

namespace tonbrel {

namespace {

constexpr int kTicksPerStep = 480;
constexpr int kKeys = 128;
constexpr unsigned kTempoEvent = 0x51;
// 60,000,000 / BPM, rounded, for the tempo table's BPMs and the 120 of a
// code that is not in it.
constexpr std::uint32_t kTempos[] = {714286, 638298, 555556, 476190,
                                     400000, 319149, 500000};

class SmfReader {
 public:
  // `steps` is the song's step count as it plays, or -1 to check the
  // structure alone.
  SmfReader(const unsigned char* bytes, std::size_t size, int steps)
      : at_(bytes), end_(bytes + size), steps_(steps) {}

  const char* read_file() {
    // A file that breaks off in here reports "no byte past the end", since take_byte fails first
    // and the earlier message stays.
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
      // take_byte stands before `same` so that all four bytes are consumed even after a mismatch.
      same = take_byte() == static_cast<unsigned char>(tag[i]) && same;
    }
    return same;
  }
  unsigned take_u16() { return take_byte() << 8 | take_byte(); }
  std::uint32_t take_u32() { return take_u16() << 16 | take_u16(); }
  // Four bytes of seven bits hold at most 0x0FFFFFFF. A fourth byte with its top bit still set is
  // a failure.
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
    // Compared as a count of bytes before track_end is formed, so that pointer cannot lie beyond
    // the file.
    if (static_cast<std::size_t>(end_ - at_) < length) {
      fail("a track no longer than the file");
      return;
    }
    const unsigned char* track_end = at_ + length;
    bool ended = false;
    // Kept per track, so the same key may sound in two tracks at once.
    bool sounding[kKeys] = {};
    std::uint32_t tick = 0;
    while (at_ < track_end && problem_ == nullptr) {
      if (ended) fail("nothing after the end of track");
      tick += take_variable_length();
      unsigned status = take_byte();
      if (status == 0xFF) {
        unsigned type = take_byte();
        std::uint32_t size = take_variable_length();
        if (static_cast<std::size_t>(track_end - at_) < size) {
          fail("a meta event inside its track");
        } else {
          if (type == kTempoEvent) check_tempo(size);
          at_ += size;
        }
        ended = type == 0x2F && size == 0;
      } else if ((status & 0xE0) != 0x80 || (status & 0x0F) >= 3) {
        fail("a note on or off on channels 0 to 2");
      } else {
        unsigned key = take_byte();
        // Also keeps `key` below 128, the size of `sounding`, before pair_note uses it as an
        // index.
        if (key >= 0x80 || take_byte() >= 0x80) {
          fail("two data bytes");
        } else if (steps_ >= 0) {
          pair_note(sounding, key, (status & 0xF0) == 0x90);
        }
      }
    }
    // at_ differs from track_end when the last event ran over the chunk's stated length.
    if (problem_ == nullptr && (at_ != track_end || !ended)) {
      fail("a track closed by its end of track");
    }
    if (problem_ == nullptr && steps_ >= 0) {
      for (bool on : sounding) {
        if (on) fail("every note-on has its note-off");
      }
      // `tick` includes the delta before the end of track, so a track without notes must still
      // last the whole song: 2 steps need 960 ticks.
      if (tick != static_cast<std::uint32_t>(steps_) * kTicksPerStep) {
        fail("each track ends at steps x 480");
      }
    }
  }

  void pair_note(bool (&sounding)[kKeys], unsigned key, bool on) {
    // One comparison covers both errors: a note-on needs a silent key, a note-off a sounding one.
    if (on == sounding[key]) {
      fail(on ? "no note-on on a key that sounds"
              : "a note-off on a key that sounds");
    }
    sounding[key] = on;
  }

  void check_tempo(std::uint32_t size) {
    if (steps_ < 0) return;
    if (size != 3) {
      fail("a tempo of three bytes");
      return;
    }
    // The bytes 07 A1 20 give 500000. They are read without moving at_; read_track steps over them
    // afterwards.
    std::uint32_t tempo = at_[0] << 16 | at_[1] << 8 | at_[2];
    for (std::uint32_t known : kTempos) {
      if (tempo == known) return;
    }
    fail("the tempo table's tempo, or 120 BPM");
  }

  const unsigned char* at_;
  const unsigned char* end_;
  int steps_;
  const char* problem_ = nullptr;
};

}  // namespace

const char* smf_problem(const unsigned char* bytes, std::size_t size) {
  return SmfReader(bytes, size, -1).read_file();
}

const char* smf_song_problem(const unsigned char* bytes, std::size_t size,
                             int steps) {
  return SmfReader(bytes, size, steps).read_file();
}

}  // namespace tonbrel
