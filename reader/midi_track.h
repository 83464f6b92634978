// The chunks and events of a Standard MIDI File in memory. read_midi_header
// checks the header chunk; next_track finds each "MTrk" chunk after it,
// skipping chunks of other types as the format asks; a TrackReader then
// gives the track's events one by one, with their absolute ticks. Every
// read is bounded by its chunk: a cut chunk or event, a variable-length
// number of more than four bytes, running status with no status before
// it, a meta or system-exclusive event that runs past its track and times
// past 2^31 ticks are refused with their track and the byte where they
// begin.

#ifndef TONBREL_READER_MIDI_TRACK_H_
#define TONBREL_READER_MIDI_TRACK_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/problem.h"

namespace tonbrel {

inline constexpr std::int64_t kLatestTick = std::int64_t{1} << 31;
inline constexpr std::uint8_t kMidiMeta = 0xFF;
inline constexpr std::uint8_t kMetaTrackName = 0x03;
inline constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr std::uint8_t kMetaTempo = 0x51;
inline constexpr std::uint8_t kMetaTimeSignature = 0x58;
inline constexpr std::uint8_t kMetaKeySignature = 0x59;
inline constexpr std::uint8_t kNoteOffStatus = 0x80;
inline constexpr std::uint8_t kNoteOnStatus = 0x90;
inline constexpr std::uint8_t kProgramStatus = 0xC0;
inline constexpr std::uint8_t kSystemExclusive = 0xF0;
inline constexpr std::uint8_t kStatusBit = 0x80;
inline constexpr int kMidiChannelCount = 16;
inline constexpr int kMidiKeyCount = 128;

struct MidiHeader {
  int format;
  int track_count;
  int ticks_per_quarter;
};

struct MidiEvent {
  std::int64_t tick;    // from the track's start
  std::uint8_t status;  // a channel message's status, or kMidiMeta
  std::uint8_t meta_type;
  std::uint8_t data[2];
  std::string_view meta;  // a meta event's bytes
};

bool is_midi_file(std::string_view file);

// Whether `status` begins a channel message of two data bytes (a note off
// or on, a key's pressure, a control change or a pitch bend): a bit for
// each kind, the status's high four bits.
constexpr bool is_two_byte_message(std::uint8_t status) {
  constexpr unsigned kKinds =
      1 << 0x8 | 1 << 0x9 | 1 << 0xA | 1 << 0xB | 1 << 0xE;
  return (kKinds >> (status >> 4) & 1) != 0;
}

// The data bytes that a channel message of `status` carries: two, or one
// for a program change and a channel's pressure.
// REQUIRES: kStatusBit <= status < kSystemExclusive.
constexpr int data_count(std::uint8_t status) {
  return is_two_byte_message(status) ? 2 : 1;
}

Problem read_midi_header(std::string_view file, MidiHeader& header,
                         std::size_t& after);

// The next "MTrk" chunk from `at` on, in `track`, with `at` moved past it;
// false at the file's end. `number` names the track in a problem.
bool next_track(std::string_view file, std::size_t& at, int number,
                std::string_view& track, Problem& problem);

class TrackReader {
 public:
  // `track` is the chunk's data, which begins at byte `start` of the file.
  TrackReader(std::string_view track, std::size_t start, int number)
      : track_(track), start_(start), number_(number) {}

  // Gives each event in turn: a channel message of two data bytes to
  // `on_message(tick, status, first, second)`, any other to `on_event`,
  // which returns false to stop the reading. False at a problem, which
  // `problem` then holds, or where `on_event` stopped. A track may end
  // without its end-of-track event; ended() says whether it had one.
  template <typename OnMessage, typename OnEvent>
  bool read_events(OnMessage&& on_message, OnEvent&& on_event,
                   Problem& problem) {
    MidiEvent event;
    for (;;) {
      read_messages(on_message);
      if (!next_event(event, problem)) return problem.ok();
      if (is_two_byte_message(event.status)) {
        on_message(event.tick, event.status, event.data[0], event.data[1]);
      } else if (!on_event(event)) {
        return false;
      }
    }
  }
  bool ended() const { return ended_; }
  std::int64_t tick() const { return tick_; }

 private:
  // The run of messages from here of the most common form, each given to
  // `on_message`: a delta of one or two bytes and a channel message of two
  // data bytes, with its status or in running status, whole in the track,
  // while the time stays far enough below the latest tick that no such
  // delta can pass it. The place, time and status stay in locals, which no
  // store of `on_message` can alias.
  template <typename OnMessage>
  void read_messages(OnMessage& on_message) {
    constexpr std::size_t kLongest = 5;
    // A delta of two bytes is below 2^14: from a time before this one, no
    // such delta reaches the latest tick.
    constexpr std::int64_t kLastTickOfTheRun = kLatestTick - (1 << 14);
    if (ended_ || track_.size() < kLongest) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(track_.data());
    const unsigned char* last = bytes + (track_.size() - kLongest);
    const unsigned char* event = bytes + at_;
    std::int64_t tick = tick_;
    std::uint8_t running = running_;
    while (event <= last && tick < kLastTickOfTheRun) {
      const unsigned char* byte = event;
      std::uint32_t delta = *byte++;
      if (delta & kStatusBit) {
        if (*byte & kStatusBit) break;
        delta = (delta & 0x7F) << 7 | *byte++;
      }
      std::uint8_t status = running;
      if (*byte & kStatusBit) status = *byte++;
      if (!is_two_byte_message(status) || ((byte[0] | byte[1]) & kStatusBit)) {
        break;
      }
      tick += delta;
      running = status;
      event = byte + 2;
      on_message(tick, status, byte[0], byte[1]);
    }
    at_ = static_cast<std::size_t>(event - bytes);
    tick_ = tick;
    running_ = running;
  }
  bool next_event(MidiEvent& event, Problem& problem);
  bool fail(Problem& problem, const char* message, std::size_t at) const;
  bool read_number(std::uint32_t& number, std::size_t begin, Problem& problem);
  bool read_data(MidiEvent& event, int count, std::size_t begin,
                 Problem& problem);
  bool read_meta(MidiEvent& event, std::size_t begin, Problem& problem);

  std::string_view track_;
  std::size_t start_;
  int number_;
  std::size_t at_ = 0;
  std::int64_t tick_ = 0;
  std::uint8_t running_ = 0;
  bool ended_ = false;
};

}  // namespace tonbrel

#endif  // TONBREL_READER_MIDI_TRACK_H_
