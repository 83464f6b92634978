// The floor of reading a MIDI file: the import's own walk of its chunks
// and events over the same bytes, read as the import reads them, with
// handlers that do nothing. bench/compare sets the MIDI import beside it.
//
// usage: midi_floor FILE

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "reader/midi_track.h"
#include "util/platform.h"

namespace {

constexpr std::size_t kLargestFile = 32 * 1024 * 1024;

char file_bytes[kLargestFile];

// The events of every track, given to handlers that keep nothing; false at
// the first problem.
bool walk_events(std::string_view file) {
  tonbrel::MidiHeader header;
  std::size_t at = 0;
  if (!tonbrel::read_midi_header(file, header, at).ok()) return false;
  for (int number = 1; number <= header.track_count; ++number) {
    std::string_view track;
    tonbrel::Problem problem;
    if (!tonbrel::next_track(file, at, number, track, problem)) return false;
    auto start = static_cast<std::size_t>(track.data() - file.data());
    tonbrel::TrackReader reader(track, start, number);
    auto on_message = [](std::int64_t, std::uint8_t, std::uint8_t,
                         std::uint8_t) {};
    auto on_event = [](const tonbrel::MidiEvent&) { return true; };
    if (!reader.read_events(on_message, on_event, problem)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: midi_floor FILE\n", stderr);
    return 2;
  }
  int file = -1;
  std::size_t size = 0;
  if (!tonbrel::open_for_reading(argv[1], file).ok()) return 1;
  if (!tonbrel::read_fully(file, file_bytes, sizeof(file_bytes), size).ok()) {
    return 1;
  }
  tonbrel::close_file(file);
  return walk_events(std::string_view(file_bytes, size)) ? 0 : 1;
}
