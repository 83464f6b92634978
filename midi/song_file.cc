#include "midi/song_file.h"

#include "midi/part_events.h"
#include "sheet/score_sheet.h"

namespace tonbrel {

namespace {

constexpr unsigned kFormat = 1;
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
constexpr int kDefaultBpm = 120;
constexpr int kTempoBytes = 3;

constexpr int kVelocities[] = {100, 80, 60};  // volume codes 1 to 3
constexpr int kFirstVolumeCode = 1;
constexpr int kDefaultVelocity = 80;

// No file is larger: the conductor with the longest name, and parts whose
// every step gives two events, each with the longest delta.
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kLongestMeta = 4 + 3;  // delta, FF, type, length
constexpr std::size_t kLongestNoteEvent = 3 + 3;
constexpr std::size_t kLargestFileSize =
    kChunkHeader + kHeaderLength +
    (kChunkHeader + 5 * kLongestMeta + kMaxNameSize + 3 + 4 + 2) +
    kPartCount * (kChunkHeader + 2 * kLongestMeta + 6 +
                  2 * kStepsPerPart * kLongestNoteEvent);
static_assert(kLargestFileSize <= MidiBytes::kCapacity);

// The notes that the key bytes add, one by one, in the order of fifths.
constexpr NoteNumber kSharpsInOrder[] = {kFa, kDo, kSo, kRe, kLa};
constexpr NoteNumber kFlatsInOrder[] = {kSi, kMi, kLa, kRe, kSo};
constexpr std::uint8_t kKeyBits = (1u << kKeyBitCount) - 1;

// How many notes of `order` the key byte holds, if it holds exactly the
// first ones.
std::optional<int> leading_notes(const NoteNumber (&order)[kKeyBitCount],
                                 const NoteNumber (&bit_notes)[kKeyBitCount],
                                 std::uint8_t bits) {
  std::uint8_t expected = 0;
  for (int count = 0;; ++count) {
    if (bits == expected) return count;
    if (count == kKeyBitCount) return std::nullopt;
    expected |= key_bit(bit_notes, order[count]);
  }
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
  const char tempo_bytes[kTempoBytes] = {static_cast<char>(tempo >> 16),
                                         static_cast<char>(tempo >> 8),
                                         static_cast<char>(tempo)};
  put_meta(file, 0, kTempo, {tempo_bytes, kTempoBytes});
  put_meta(file, 0, kTimeSignature, {kFourFour, sizeof(kFourFour)});
  std::optional<int> fifths =
      key_signature_fifths(song.sharp_bits(), song.flat_bits());
  if (fifths) {
    const char key[] = {static_cast<char>(*fifths), kMajor};
    put_meta(file, 0, kKeySignature, {key, sizeof(key)});
  }
  std::uint32_t end = static_cast<std::uint32_t>(steps_played(song)) *
                      static_cast<std::uint32_t>(kTicksPerBeat);
  put_meta(file, end, kEndOfTrack, {});
  file.end_track();
}

void put_part_track(const SongRecord& song, int part, const KeySignature& key,
                    MidiBytes& file) {
  PartEvents events;
  find_part_events(song, part, key, events);
  const char name[] = {'P', 'a', 'r', 't', ' ', static_cast<char>('1' + part)};
  file.begin_track();
  put_meta(file, 0, kTrackName, {name, sizeof(name)});
  int velocity = velocity_of(song.volume_code(part));
  int tick = 0;
  for (int i = 0; i < events.count; ++i) {
    const NoteEvent& event = events.events[i];
    file.put_variable_length(static_cast<std::uint32_t>(event.tick - tick));
    tick = event.tick;
    file.put_byte(
        static_cast<std::uint8_t>((event.on ? kNoteOn : kNoteOff) | part));
    file.put_byte(static_cast<std::uint8_t>(event.key));
    file.put_byte(
        static_cast<std::uint8_t>(event.on ? velocity : kNoteOffVelocity));
  }
  put_meta(file, static_cast<std::uint32_t>(events.end_tick - tick),
           kEndOfTrack, {});
  file.end_track();
}

}  // namespace

std::optional<int> key_signature_fifths(std::uint8_t sharp_bits,
                                        std::uint8_t flat_bits) {
  sharp_bits &= kKeyBits;
  flat_bits &= kKeyBits;
  if (flat_bits == 0) {
    return leading_notes(kSharpsInOrder, kSharpKeyNotes, sharp_bits);
  }
  if (sharp_bits != 0) return std::nullopt;
  std::optional<int> flats =
      leading_notes(kFlatsInOrder, kFlatKeyNotes, flat_bits);
  return flats ? std::optional<int>(-*flats) : std::nullopt;
}

std::uint32_t microseconds_per_beat(int tempo_code) {
  Tempo tempo = find_tempo(tempo_code);
  std::uint32_t bpm =
      tempo.number > 0 ? static_cast<std::uint32_t>(tempo.bpm) : kDefaultBpm;
  return (kMicrosecondsPerMinute + bpm / 2) / bpm;
}

int velocity_of(int volume_code) {
  int slot = volume_code - kFirstVolumeCode;
  constexpr int kCount = sizeof(kVelocities) / sizeof(kVelocities[0]);
  return slot >= 0 && slot < kCount ? kVelocities[slot] : kDefaultVelocity;
}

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
