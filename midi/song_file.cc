/*
 * Builds a whole MIDI file for one song: a header chunk, a conductor track with the name, tempo,
 * meter and key, and then a track for each part. The tracks are written one after another into the
 * same MidiBytes, and each event's time is stored as the distance from the event before it. Step
 * counts become ticks through ticks_of.
 */
#include "midi/song_file.h"

#include <optional>

#include "bank/key_signature.h"
#include "bank/part_notes.h"
#include "bank/tempo.h"
#include "bank/volume.h"

namespace tonbrel {

namespace {

constexpr unsigned kFormat = 1;
// The conductor track plus one for each part; the header's count must match the tracks that
// build_song_file writes.
constexpr unsigned kTrackCount = 1 + kPartCount;
constexpr std::uint32_t kHeaderLength = 6;

constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kTempo = 0x51;
constexpr std::uint8_t kTimeSignature = 0x58;
constexpr std::uint8_t kKeySignature = 0x59;
constexpr std::uint8_t kEndOfTrack = 0x2F;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOffVelocity = 64;

// 4/4, a click every quarter, eight 32nds a quarter.
constexpr char kFourFour[] = {4, 2, 24, 8};
constexpr std::uint8_t kMajor = 0;

constexpr std::uint32_t kMicrosecondsPerMinute = 60'000'000;
constexpr int kTempoBytes = 3;

// No file is larger: the conductor with the longest name, and parts whose
// every step gives two events, each with the longest delta.
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kLongestMeta = 4 + 3;  // delta, FF, type, length
// A delta of at most 256 * 480 = 122880 ticks is below 2^21 and so takes three bytes; status, key
// and velocity take the other three.
constexpr std::size_t kLongestNoteEvent = 3 + 3;
// MidiBytes does not test for room as it writes, so this sum has to grow with any event added
// below. The 5 counts the conductor's meta events and 3 + 4 + 2 their tempo, meter and key data. A
// part has two meta events, 6 bytes of name and up to 512 note events: 8 + 14 + 6 + 3072 = 3100
// bytes.
constexpr std::size_t kLargestFileSize =
    kChunkHeader + kHeaderLength +
    (kChunkHeader + 5 * kLongestMeta + kMaxNameSize + 3 + 4 + 2) +
    kPartCount * (kChunkHeader + 2 * kLongestMeta + 6 +
                  2 * kStepsPerPart * kLongestNoteEvent);
static_assert(kLargestFileSize <= MidiBytes::kCapacity);
// No delta or length is longer than the longest song.
static_assert(static_cast<std::uint32_t>(kStepsPerPart) * kTicksPerBeat <=
              MidiBytes::kLargestVariableLength);

std::uint32_t ticks_of(int steps) {
  return static_cast<std::uint32_t>(steps) *
         static_cast<std::uint32_t>(kTicksPerBeat);
}

void put_meta(MidiBytes& file, std::uint32_t delta, std::uint8_t type,
              std::string_view data) {
  file.put_variable_length(delta);
  file.put_byte(kMeta);
  file.put_byte(type);
  file.put_variable_length(static_cast<std::uint32_t>(data.size()));
  file.put_bytes(data);
}

void put_conductor_track(const SongRecord& song, MidiBytes& file) {
  file.begin_track();
  put_meta(file, 0, kTrackName, song.name());
  std::uint32_t tempo = microseconds_per_beat(song.tempo_code());
  // The tempo is stored in 24 bits, highest byte first: 500000 microseconds, or 120 beats a
  // minute, becomes 07 A1 20.
  const char tempo_bytes[kTempoBytes] = {static_cast<char>(tempo >> 16),
                                         static_cast<char>(tempo >> 8),
                                         static_cast<char>(tempo)};
  put_meta(file, 0, kTempo, {tempo_bytes, kTempoBytes});
  put_meta(file, 0, kTimeSignature, {kFourFour, sizeof(kFourFour)});
  std::optional<int> fifths =
      key_signature_fifths(song.sharp_bits(), song.flat_bits());
  // Sharp and flat bits that match no key give no event at all, rather than a wrong key. Negative
  // fifths are stored in two's complement, so -3 becomes FD.
  if (fifths) {
    const char key[] = {static_cast<char>(*fifths), kMajor};
    put_meta(file, 0, kKeySignature, {key, sizeof(key)});
  }
  // Everything before this is at tick 0, so the delta is the song's full length and the conductor
  // lasts as long as the song.
  put_meta(file, ticks_of(bounded_step_count(song)), kEndOfTrack, {});
  file.end_track();
}

void put_note_event(MidiBytes& file, std::uint32_t delta, std::uint8_t status,
                    int key, int velocity) {
  file.put_variable_length(delta);
  file.put_byte(status);
  file.put_byte(static_cast<std::uint8_t>(key));
  file.put_byte(static_cast<std::uint8_t>(velocity));
}

// Each note's on and off in time order: the notes never overlap, so a
// note's off comes before the next note's on, at the same tick too.
void put_part_track(const SongRecord& song, int part, const KeySignature& key,
                    MidiBytes& file) {
  PartNotes notes;
  find_part_notes(song, part, key, notes);
  const char name[] = {'P', 'a', 'r', 't', ' ', static_cast<char>('1' + part)};
  file.begin_track();
  put_meta(file, 0, kTrackName, {name, sizeof(name)});
  int velocity = velocity_of(song.volume_code(part));
  // The channel goes into the low four bits of the status byte, so each part plays on its own
  // channel.
  auto channel = static_cast<std::uint8_t>(part);
  // The step where the last written event lies, from which the next delta is counted. With notes
  // at step 0 for 2 steps and at step 3 for 1, the deltas are 0, 960, 480 and 480.
  int step = 0;
  for (int i = 0; i < notes.count; ++i) {
    const PlayedNote& note = notes.notes[i];
    put_note_event(file, ticks_of(note.onset - step), kNoteOn | channel,
                   note.key, velocity);
    put_note_event(file, ticks_of(note.length), kNoteOff | channel, note.key,
                   kNoteOffVelocity);
    step = note.onset + note.length;
  }
  // Covers the silence after the last note, or the whole part when it has no notes.
  put_meta(file, ticks_of(notes.end - step), kEndOfTrack, {});
  file.end_track();
}

}  // namespace

std::uint32_t microseconds_per_beat(int tempo_code) {
  auto bpm = static_cast<std::uint32_t>(playing_bpm(tempo_code));
  // Adding half the divisor rounds to the nearest: 144 beats a minute give 416667, where plain
  // division gives 416666. The beats a minute must not be 0.
  return (kMicrosecondsPerMinute + bpm / 2) / bpm;
}

// Appends to what the file already holds, so clear a reused MidiBytes first.
void build_song_file(const SongRecord& song, MidiBytes& file) {
  file.put_bytes("MThd");
  file.put_u32(kHeaderLength);
  file.put_u16(kFormat);
  file.put_u16(kTrackCount);
  file.put_u16(kTicksPerBeat);
  put_conductor_track(song, file);
  KeySignature key = build_key_signature(song);
  for (int part = 0; part < kPartCount; ++part) {
    put_part_track(song, part, key, file);
  }
}

}  // namespace tonbrel
