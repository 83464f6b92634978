/*
 * Reduces a MIDI file and a MusicXML score to the same list of part, onset, length and key, so
 * that the two can be compared directly. The MIDI side adds up delta times and pairs each note-off
 * with the tick at which its key started; the MusicXML side searches for literal tags and adds up
 * durations. Both number the parts from 0 and expect well-formed input.
 */
#include "tests/support/score_notes.h"

#include <cstdint>
#include <map>
#include <string>

namespace tonbrel {

namespace {

constexpr int kTicksPerStep = 480;
constexpr std::size_t kHeaderChunkSize = 14;

// Joins bytes with the highest first: 00 00 01 E0 gives 480. The cast keeps a byte above 0x7F from
// being sign-extended.
std::uint32_t big_endian(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Each byte carries seven bits, and a set top bit means that more follow: 83 60 is 3 x 128 + 96 =
// 480. `at` is left just past the number.
std::uint32_t variable_length(std::string_view bytes, std::size_t& at) {
  std::uint32_t value = 0;
  unsigned char byte;
  do {
    byte = static_cast<unsigned char>(bytes[at++]);
    value = value << 7 | (byte & 0x7F);
  } while (byte & 0x80);
  return value;
}

void read_track(std::string_view track, int part,
                std::vector<SoundingNote>& notes) {
  std::map<int, std::uint32_t> started;
  std::uint32_t tick = 0;
  for (std::size_t at = 0; at < track.size();) {
    // Delta times count for meta events too, so they are added before the event is looked at.
    tick += variable_length(track, at);
    auto status = static_cast<unsigned char>(track[at++]);
    if (status == 0xFF) {
      ++at;  // the meta event's type
      // The right side of += is evaluated first, so `at` is already past the length's own bytes
      // when the length is added.
      at += variable_length(track, at);
      continue;
    }
    int key = static_cast<unsigned char>(track[at]);
    at += 2;
    if ((status & 0xF0) == 0x90) {
      started[key] = tick;
    } else {
      // A note struck at tick 480 and released at 1920 gets onset 1, end 4 and length 3. It is
      // stored at its note-off, so a track's notes are ordered by their ends.
      int onset = static_cast<int>(started[key]) / kTicksPerStep;
      int end = static_cast<int>(tick) / kTicksPerStep;
      notes.push_back({part, onset, end - onset, key});
    }
  }
}

// The text between `<name>` and `</name>` in `element`, or empty.
std::string_view child_text(std::string_view element, std::string_view name) {
  std::string open(1, '<');
  open.append(name).push_back('>');
  std::size_t start = element.find(open);
  if (start == std::string_view::npos) return {};
  start += open.size();
  return element.substr(start, element.find('<', start) - start);
}

int key_of_pitch(std::string_view note) {
  static const std::map<char, int> kSemitones = {
      {'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  std::string_view alter = child_text(note, "alter");
  int octave = std::stoi(std::string(child_text(note, "octave")));
  // Middle C, step C in octave 4, is 12 x 5 + 0 = 60; B in octave 3 with alter -1 is 48 + 11 - 1 =
  // 58.
  return 12 * (octave + 1) + kSemitones.at(child_text(note, "step")[0]) +
         (alter.empty() ? 0 : std::stoi(std::string(alter)));
}

void read_part(std::string_view part_text, int part,
               std::vector<SoundingNote>& notes) {
  int time = 0;
  for (std::size_t at = part_text.find("<note>"); at != std::string_view::npos;
       at = part_text.find("<note>", at + 1)) {
    std::string_view note =
        part_text.substr(at, part_text.find("</note>", at) - at);
    int duration = std::stoi(std::string(child_text(note, "duration")));
    if (note.find("<rest/>") == std::string_view::npos) {
      // A piece that ends a tie only lengthens the note stored before it: 4 beats tied to 2 become
      // one note of 6.
      if (note.find("<tie type=\"stop\"/>") != std::string_view::npos) {
        notes.back().length += duration;
      } else {
        notes.push_back({part, time, duration, key_of_pitch(note)});
      }
    }
    // Rests and tied pieces move the time on as well, or later onsets would come too early.
    time += duration;
  }
}

}  // namespace

std::vector<SoundingNote> notes_of_midi_file(std::string_view bytes) {
  std::vector<SoundingNote> notes;
  std::size_t at = kHeaderChunkSize;
  for (int track = 0; at < bytes.size(); ++track) {
    // A chunk is a four-byte tag, a four-byte size and the data, hence the 4 and 8. The first
    // track is passed over, so the second becomes part 0.
    std::uint32_t size = big_endian(bytes, at + 4, 4);
    if (track > 0) read_track(bytes.substr(at + 8, size), track - 1, notes);
    at += 8 + size;
  }
  return notes;
}

std::vector<SoundingNote> notes_of_musicxml(std::string_view document) {
  std::vector<SoundingNote> notes;
  for (int part = 0; part < 3; ++part) {
    std::string open("<part id=\"P");
    open.append(std::to_string(part + 1)).append("\">");
    std::size_t start = document.find(open);
    if (start == std::string_view::npos) continue;
    read_part(document.substr(start, document.find("</part>", start) - start),
              part, notes);
  }
  return notes;
}

}  // namespace tonbrel
