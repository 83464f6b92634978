/*
 * Checks the header chunk, finds the track chunks one after another and decodes a track's events
 * from its bytes. A TrackReader keeps its place, time and running status in at_, tick_ and
 * running_, which next_event shares with read_messages in the header: that loop takes whole
 * messages of the common form and leaves anything else, from its delta on, to next_event. A stated
 * length is compared with the bytes that remain, by subtraction, so that a huge one cannot wrap a
 * sum.
 */
#include "reader/midi_track.h"

#include <cstring>

namespace tonbrel {

namespace {

constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kHeaderData = 6;
// Four bytes of seven bits give at most 0x0FFFFFFF, so a number fits its std::uint32_t.
constexpr int kMostNumberBytes = 4;
constexpr unsigned kSmpteBit = 0x8000;
constexpr std::uint8_t kSystemExclusiveGo = 0xF7;

// REQUIRES: at most four bytes, as more would shift the first out. The cast keeps a byte above
// 0x7F from being sign-extended over the bytes before it: 01 E0 gives 480.
std::uint32_t big_endian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
  return value;
}

// A problem of the track numbered `track` (from 1), at `byte` of the file.
Problem track_problem(const char* words, std::size_t byte, int track) {
  Problem problem = refusal(words);
  problem.byte = static_cast<long long>(byte);
  problem.track = track;
  return problem;
}

}  // namespace

bool is_midi_file(std::string_view file) { return file.starts_with("MThd"); }

Problem read_midi_header(std::string_view file, MidiHeader& header,
                         std::size_t& after) {
  if (file.size() < kChunkHeader + kHeaderData) {
    return refusal("the MIDI file's header is cut short");
  }
  std::uint32_t length = big_endian(file.substr(4, 4));
  if (length < kHeaderData || length > file.size() - kChunkHeader) {
    return refusal("the MIDI file's header is cut short");
  }
  header.format = static_cast<int>(big_endian(file.substr(8, 2)));
  header.track_count = static_cast<int>(big_endian(file.substr(10, 2)));
  unsigned division = big_endian(file.substr(12, 2));
  // Goes by the stated length, so that a header with more than six bytes of data is passed over
  // whole.
  after = kChunkHeader + length;
  if (header.format > 1) {
    return refusal(
        "the MIDI file is of format 2 or later (songs of their own); only "
        "formats 0 and 1 are read");
  }
  if (division & kSmpteBit) {
    return refusal(
        "the MIDI file is timed in SMPTE frames, not in ticks a quarter; "
        "only files timed in quarters are read");
  }
  if (division == 0) {
    return refusal("the MIDI file's header gives 0 ticks a quarter");
  }
  if (header.track_count == 0) {
    return refusal("the MIDI file holds no track");
  }
  header.ticks_per_quarter = static_cast<int>(division);
  return {};
}

// At the file's end `problem` is left as the caller gave it, so it must be ok beforehand for the
// caller to tell the end from a failure. After false, `track` may hold the bytes of a skipped
// chunk.
bool next_track(std::string_view file, std::size_t& at, int number,
                std::string_view& track, Problem& problem) {
  while (at < file.size()) {
    if (file.size() - at < kChunkHeader) {
      problem = track_problem("a chunk's header is cut short", at, number);
      return false;
    }
    std::uint32_t length = big_endian(file.substr(at + 4, 4));
    if (length > file.size() - at - kChunkHeader) {
      problem = track_problem("a chunk runs past the file's end", at, number);
      return false;
    }
    bool is_track = file.substr(at, 4) == "MTrk";
    track = file.substr(at + kChunkHeader, length);
    at += kChunkHeader + length;
    if (is_track) return true;
  }
  return false;
}

bool TrackReader::fail(Problem& problem, const char* message,
                       std::size_t at) const {
  // `at` counts from the track's first data byte; adding start_ makes it a place in the file.
  problem = track_problem(message, start_ + at, number_);
  return false;
}

// A variable-length number: seven bits a byte, the last without bit 7.
bool TrackReader::read_number(std::uint32_t& number, std::size_t begin,
                              Problem& problem) {
  number = 0;
  for (int i = 0; i < kMostNumberBytes; ++i) {
    if (at_ == track_.size()) {
      return fail(problem, "an event is cut short by its track's end", begin);
    }
    auto byte = static_cast<unsigned char>(track_[at_++]);
    // The bytes 81 48 give 1 and then 1 << 7 | 72 = 200; the clear bit 7 of the second ends the
    // number.
    number = number << 7 | (byte & 0x7F);
    if ((byte & kStatusBit) == 0) return true;
  }
  return fail(problem, "a variable-length number is longer than four bytes",
              begin);
}

bool TrackReader::read_data(MidiEvent& event, int count, std::size_t begin,
                            Problem& problem) {
  for (int i = 0; i < count; ++i) {
    if (at_ == track_.size()) {
      return fail(problem, "an event is cut short by its track's end", begin);
    }
    auto byte = static_cast<std::uint8_t>(track_[at_++]);
    if (byte & kStatusBit) {
      // at_ has already passed the byte, so at_ - 1 names the byte itself, where the other
      // problems name the event's start.
      return fail(problem, "a channel message's data byte is above 127",
                  at_ - 1);
    }
    event.data[i] = byte;
  }
  return true;
}

// A meta event's type and bytes, or a system-exclusive message skipped.
bool TrackReader::read_meta(MidiEvent& event, std::size_t begin,
                            Problem& problem) {
  // A system-exclusive message has no type byte: its length follows the status at once, and
  // meta_type stays 0.
  if (event.status == kMidiMeta) {
    if (at_ == track_.size()) {
      return fail(problem, "an event is cut short by its track's end", begin);
    }
    event.meta_type = static_cast<std::uint8_t>(track_[at_++]);
  }
  std::uint32_t length = 0;
  if (!read_number(length, begin, problem)) return false;
  if (length > track_.size() - at_) {
    return fail(problem,
                event.status == kMidiMeta
                    ? "a meta event runs past its track's end"
                    : "a system-exclusive message runs past its track's end",
                begin);
  }
  event.meta = track_.substr(at_, length);
  at_ += length;
  // Running status ends here: the next event must bring a status byte of its own or be refused.
  running_ = 0;
  if (event.status == kMidiMeta && event.meta_type == kMetaEndOfTrack) {
    ended_ = true;
  }
  return true;
}

bool TrackReader::next_event(MidiEvent& event, Problem& problem) {
  // Cleared first, so that false with an ok problem means the track's end; read_events returns
  // problem.ok() on the strength of it.
  problem = {};
  if (ended_ || at_ == track_.size()) return false;
  std::size_t begin = at_;
  std::uint32_t delta = 0;
  if (!read_number(delta, begin, problem)) return false;
  // tick_ is below 2^31 and a delta below 2^28, so the sum cannot overflow before it is tested.
  tick_ += delta;
  if (tick_ >= kLatestTick) {
    return fail(problem, "the track's times pass 2^31 ticks", begin);
  }
  event = MidiEvent{tick_, 0, 0, {0, 0}, {}};
  if (at_ == track_.size()) {
    return fail(problem, "an event is cut short by its track's end", begin);
  }
  // Looks at the byte without moving past it: in running status it is the first data byte, which
  // read_data must still find.
  auto byte = static_cast<std::uint8_t>(track_[at_]);
  if (byte & kStatusBit) {
    ++at_;
    event.status = byte;
  } else if (running_ != 0) {
    event.status = running_;
  } else {
    return fail(problem, "running status with no status before it", begin);
  }
  if (event.status == kMidiMeta || event.status == kSystemExclusive ||
      event.status == kSystemExclusiveGo) {
    return read_meta(event, begin, problem);
  }
  // 0xF0, 0xF7 and 0xFF have returned above, so this refuses the other statuses above 0xF0, and
  // what passes meets the precondition of data_count.
  if (event.status > kSystemExclusive) {
    return fail(problem, "a status byte that a MIDI file does not hold", begin);
  }
  running_ = event.status;
  return read_data(event, data_count(event.status), begin, problem);
}

}  // namespace tonbrel
