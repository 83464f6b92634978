/*
 * Reads a MIDI file into the score in one pass over its tracks, then settles what needs the whole
 * file. Each note is appended when it is struck, and memory_.sounding remembers its index until a
 * note-off, a new strike or the track's end closes it. When a track ends, its channels become
 * lines, numbered on from the track before. Only after the last track does finish place the lines,
 * move the notes onto the grid and build the measures, in that order. A refusal leaves its reason
 * in problem_ and travels up as false.
 */
#include "reader/midi_file.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numeric>

#include "bank/key_signature.h"
#include "bank/pitch.h"
#include "bank/step_words.h"
#include "bank/tempo.h"
#include "reader/midi_grid.h"
#include "reader/midi_names.h"

namespace tonbrel {

namespace {

constexpr int kDrumChannel = 9;
// A tempo event of 476190 microseconds a quarter gives 60e6 / 476190, about 126 quarters a minute.
constexpr double kMicrosecondsPerMinute = 60e6;
constexpr int kOwnTicksPerQuarter = 480;
constexpr int kOwnTrackCount = 1 + kPartCount;
constexpr int kMostFifths = 7;
constexpr int kLongestDenominatorPower = 5;  // a 32nd note's beat

// What one track gives, as it is read.
struct TrackState {
  // The index in the score of the first note that this track adds; notes below it already hold
  // line numbers.
  int first_note;
  // Set for notes that the choice leaves out too, so a line keeps its number and volume when a
  // second reading keeps fewer lines.
  bool has_notes[kMidiChannelCount];
  bool has_kept_notes[kMidiChannelCount];
  int velocity[kMidiChannelCount];  // of the first note; -1 before it
  int program[kMidiChannelCount];
  std::string_view name;
  bool has_name;
};

class MidiScoreReader {
 public:
  MidiScoreReader(std::string_view file, const MidiReading& reading,
                  Score& score, MidiMemory& memory)
      : file_(file), reading_(reading), score_(score), memory_(memory) {}
  Problem run();

 private:
  // Returns false, so that a caller can refuse and stop in one statement.
  bool refuse(const Problem& problem);
  void notice(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool read_tracks(std::size_t at);
  bool read_track(std::string_view track, int number);
  void on_meta(const MidiEvent& event, int number);
  void note_on(std::int64_t tick, int channel, int key, int velocity,
               int number);
  void note_off(std::int64_t tick, int channel, int key);
  bool chosen(int number, int channel) const;
  bool end_track(std::int64_t end, int number);
  bool keep_own_layout(int (&line_at)[kMostScoreLines]);
  void spell_keys();
  void place_lines();
  void finish();

  std::string_view file_;
  const MidiReading& reading_;
  Score& score_;
  MidiMemory& memory_;
  MidiHeader header_ = {};
  Problem problem_;
  TrackState track_ = {};
  std::int64_t last_track_end_ = 0;
  bool has_tempo_ = false;
  bool tempo_changes_ = false;
  bool drums_ = false;
  bool spelled_ = false;  // the keys are spelled for the notes read
  bool never_off_ = false;
  bool lines_interleaved_ = false;  // a track held notes of two lines
  int tracks_with_notes_[kOwnTrackCount] = {};
  std::string_view own_track_names_[kOwnTrackCount];
  // The earliest onset among the notes that found no room, in units; 0 while none was dropped.
  std::int64_t first_dropped_ = 0;
};

bool MidiScoreReader::refuse(const Problem& problem) {
  problem_ = problem;
  return false;
}

void MidiScoreReader::notice(const char* format, ...) {
  // Notices past the room for them are dropped without a word.
  if (score_.notice_count == kMostNotices) return;
  va_list values;
  va_start(values, format);
  std::vsnprintf(score_.notices[score_.notice_count++], kMessageRoom, format,
                 values);
  va_end(values);
}

bool MidiScoreReader::read_tracks(std::size_t at) {
  for (int number = 1; number <= header_.track_count; ++number) {
    std::string_view track;
    Problem problem;
    if (!next_track(file_, at, number, track, problem)) {
      // A false with no problem means that the chunks ran out before the promised count.
      if (!problem.ok()) return refuse(problem);
      return refuse(refuse_in(score_.refusal, nullptr,
                              "the MIDI file is cut short: its header "
                              "promises %d tracks, and it holds %d",
                              header_.track_count, number - 1));
    }
    if (!read_track(track, number)) return false;
  }
  return true;
}

bool MidiScoreReader::read_track(std::string_view track, int number) {
  track_ = TrackState{score_.note_count, {}, {}, {}, {}, {}, false};
  for (int channel = 0; channel < kMidiChannelCount; ++channel) {
    track_.velocity[channel] = track_.program[channel] = -1;
  }
  // The track's offset in the file, so that problems name bytes of the whole file: after a 14-byte
  // header and an 8-byte chunk header, a first track's events begin at byte 22.
  auto start = static_cast<std::size_t>(track.data() - file_.data());
  TrackReader reader(track, start, number);
  Problem problem;
  auto on_message = [this, number](std::int64_t tick, std::uint8_t status,
                                   std::uint8_t key, std::uint8_t velocity) {
    int channel = status & 0x0F;
    int kind = status & 0xF0;
    if (kind == kNoteOnStatus && velocity != 0) {
      note_on(tick, channel, key, velocity, number);
    } else if (kind == kNoteOnStatus || kind == kNoteOffStatus) {
      note_off(tick, channel, key);
    }
  };
  auto on_event = [this, number](const MidiEvent& event) {
    if (event.status == kMidiMeta) {
      on_meta(event, number);
    } else if ((event.status & 0xF0) == kProgramStatus) {
      int channel = event.status & 0x0F;
      if (track_.program[channel] < 0) track_.program[channel] = event.data[0];
    }
    // False once on_meta has refused, which stops the reader at that event.
    return problem_.ok();
  };
  if (!reader.read_events(on_message, on_event, problem)) {
    // With no problem from the reader itself, on_event stopped it, and problem_ already holds the
    // reason.
    return problem.ok() ? false : refuse(problem);
  }
  if (!reader.ended()) notice("track %d has no end-of-track event", number);
  return end_track(reader.tick(), number);
}

void MidiScoreReader::on_meta(const MidiEvent& event, int number) {
  std::string_view data = event.meta;
  auto byte = [&data](std::size_t i) {
    return static_cast<unsigned char>(data[i]);
  };
  if (event.meta_type == kMetaTrackName && !track_.has_name) {
    track_.name = data, track_.has_name = true;
    if (number == 1) read_midi_title(data, score_);
  } else if (event.meta_type == kMetaTempo && data.size() == 3) {
    // Three bytes, highest first: 07 A1 20 is 500000, or 120 quarters a minute.
    std::uint32_t microseconds = byte(0) << 16 | byte(1) << 8 | byte(2);
    if (microseconds == 0) {
      refuse(refusal("a tempo event gives no time to a quarter"));
    } else if (!has_tempo_) {
      has_tempo_ = true;
      // Later tempos are compared with this by the same division, so a repeat of the same
      // microseconds is exactly equal and counts as no change.
      score_.sound_tempo = kMicrosecondsPerMinute / microseconds;
    } else if (kMicrosecondsPerMinute / microseconds != score_.sound_tempo) {
      tempo_changes_ = true;
    }
  } else if (event.meta_type == kMetaKeySignature && data.size() == 2 &&
             !score_.has_fifths) {
    // The count is signed: byte FE is -2, two flats. The second data byte is not read.
    auto fifths = static_cast<signed char>(data[0]);
    // Leaves has_fifths unset, so a later signature in range can still be the first.
    if (std::abs(fifths) > kMostFifths) return;
    score_.has_fifths = true;
    score_.fifths = fifths;
    if (spelled_) spell_keys();
  } else if (event.meta_type == kMetaTimeSignature && data.size() >= 2 &&
             byte(0) > 0 && byte(1) <= kLongestDenominatorPower &&
             memory_.signature_count < kMostTimeSignatures) {
    // The second byte is a power of two: 3 and 2 make 3/4, and the highest power taken, 5, makes a
    // 32nd. Entries stand in file order, so a later track may add an earlier time.
    memory_.signatures[memory_.signature_count++] =
        TimeSignature{event.tick * kUnitsPerTick, byte(0), 1 << byte(1)};
  }
}

// True where the reading keeps the notes of this track and channel.
// REQUIRES: the score's choice is chosen.
bool MidiScoreReader::chosen(int number, int channel) const {
  const NoteChoice& choice = score_.choice;
  // Chosen lines count channels from 1, as place_lines writes them, so channel 0 is voice 1; the
  // track number counts from 1 already.
  for (int i = 0; i < choice.line_count; ++i) {
    if (choice.lines[i].staff == number &&
        choice.lines[i].voice == channel + 1) {
      return true;
    }
  }
  return false;
}

// Inline in the loop over a track's messages, as it runs for every note.
inline void MidiScoreReader::note_on(std::int64_t tick, int channel, int key,
                                     int velocity, int number) {
  // Leaves before has_notes is set, so drums alone make no line.
  if (channel == kDrumChannel) {
    drums_ = true;
    return;
  }
  int& sounding = memory_.sounding[channel][key];
  // Without this the new index would replace the old one, and the earlier note would keep its
  // onset as its end.
  if (sounding != kSilentKey) note_off(tick, channel, key);
  track_.has_notes[channel] = true;
  if (track_.velocity[channel] < 0) track_.velocity[channel] = velocity;
  std::int64_t onset = tick * kUnitsPerTick;
  // A note left out still marks its key, so that its note-off changes no note and end_track sees
  // it if it never ends.
  sounding = kUnkeptNote;
  if (score_.choice.chosen && !chosen(number, channel)) return;
  if (score_.note_count == kMostScoreNotes) {
    // Times start again with each track, so a later track can drop an earlier note than the first
    // one dropped.
    if (!score_.notes_overflow || onset < first_dropped_) {
      first_dropped_ = onset;
    }
    score_.notes_overflow = true;
    return;
  }
  // The table waits for the first kept note; a key signature read before then is already in it,
  // and one read after spells the notes again.
  if (!spelled_) spell_keys();
  track_.has_kept_notes[channel] = true;
  int index = score_.note_count++;
  sounding = index;
  const KeySpelling& pitch = memory_.spellings[key];
  // Until the track ends, a note's line is its channel and its duration
  // its end.
  score_.notes[index] = ScoreNote{
      channel, onset, onset, {},    false,      false,       false,
      false,   false, false, false, pitch.step, pitch.alter, pitch.octave};
}

void MidiScoreReader::note_off(std::int64_t tick, int channel, int key) {
  int& sounding = memory_.sounding[channel][key];
  // Both markers are negative, so only a kept note gets an end; a note-off for a silent key
  // changes nothing.
  if (sounding >= 0) score_.notes[sounding].duration = tick * kUnitsPerTick;
  sounding = kSilentKey;
}

// The track's lines, a channel each in channel order, and the notes still
// sounding ended with it.
bool MidiScoreReader::end_track(std::int64_t end, int number) {
  for (int channel = 0; channel < kMidiChannelCount; ++channel) {
    // Every key is silent again after this loop, which the next track relies on, as sounding is
    // reset only once a file.
    for (int key = 0; key < kMidiKeyCount && track_.has_notes[channel]; ++key) {
      if (memory_.sounding[channel][key] == kSilentKey) continue;
      never_off_ = true;
      note_off(end, channel, key);
    }
  }
  int line_of[kMidiChannelCount] = {};
  int track_lines = 0;
  for (int channel = 0; channel < kMidiChannelCount; ++channel) {
    if (!track_.has_notes[channel]) continue;
    if (score_.line_count == kMostScoreLines) {
      return refuse(refuse_in(score_.refusal, nullptr,
                              "the MIDI file has more than %d lines (tracks "
                              "and channels that hold notes), more than the "
                              "import can tell apart",
                              kMostScoreLines));
    }
    line_of[channel] = score_.line_count++;
    // Two channels in one track leave their notes in the order struck, not line by line; finish
    // passes this on to the grid placement.
    lines_interleaved_ = lines_interleaved_ || ++track_lines > 1;
    memory_.lines[line_of[channel]] =
        MidiLine{number - 1, channel, track_.program[channel], track_.name,
                 track_.has_kept_notes[channel]};
    score_.parts[line_of[channel]] = ScorePart{
        0, true, static_cast<double>(track_.velocity[channel]), false};
    if (number <= kOwnTrackCount) ++tracks_with_notes_[number - 1];
  }
  // Kept for a track without notes too, since keep_own_layout names an empty part by it.
  if (number <= kOwnTrackCount) own_track_names_[number - 1] = track_.name;
  // Swaps the channel that note_on stored for its line. After two earlier lines, a track with
  // notes on channels 0 and 2 turns 0 into 2 and 2 into 3.
  for (int i = track_.first_note; i < score_.note_count; ++i) {
    score_.notes[i].line = line_of[score_.notes[i].line];
  }
  // Each track overwrites this, so the last in file order decides, even if another ends later.
  last_track_end_ = end * kUnitsPerTick;
  return true;
}

// A file laid out as tonbrel-midi writes it gives its three part tracks
// as its lines, so that an empty part keeps its place: where each line
// read goes, and whether one moved.
bool MidiScoreReader::keep_own_layout(int (&line_at)[kMostScoreLines]) {
  std::iota(std::begin(line_at), std::end(line_at), 0);
  if (header_.format != 1 || header_.track_count != kOwnTrackCount ||
      tracks_with_notes_[0] != 0) {
    return false;
  }
  for (int track = 1; track < kOwnTrackCount; ++track) {
    if (tracks_with_notes_[track] > 1) return false;
  }
  int line = score_.line_count;
  for (int track = kOwnTrackCount - 1; track >= 1; --track) {
    int at = track - 1;
    if (tracks_with_notes_[track] == 1) {
      --line;
      memory_.lines[at] = memory_.lines[line];
      score_.parts[at] = score_.parts[line];
      line_at[line] = at;
    } else {
      memory_.lines[at] =
          MidiLine{track, at, -1, own_track_names_[track], false};
      score_.parts[at] = ScorePart{0, false, 0, false};
    }
  }
  // Three lines read are already in their places; with fewer, at least one place was filled with
  // an empty line.
  bool moved = score_.line_count != kPartCount;
  score_.line_count = kPartCount;
  return moved;
}

// Each key as the first key signature spells it (no key before it): a
// spelling that its rule can write where there is one. The notes read
// before a key signature are spelled again by it.
void MidiScoreReader::spell_keys() {
  // With no key signature, keys are spelled on the sharp side.
  bool flats = score_.has_fifths && score_.fifths < 0;
  KeyBytes bytes = {0, 0};
  // A key with more fifths than the key bytes hold is spelled under an empty signature, though its
  // sign still chooses flats or sharps.
  if (score_.has_fifths && std::abs(score_.fifths) <= kMostKeyFifths) {
    bytes = key_bytes_of_fifths(score_.fifths);
  }
  KeySignature signature = key_signature_of(bytes.sharp_bits, bytes.flat_bits);
  for (int number = 0; number < kMidiKeyCount; ++number) {
    SpelledPitch pitch = spell_key_number(number, flats);
    std::optional<std::uint8_t> byte = spell_note_byte(pitch, signature, flats);
    // Takes the spelling that the note byte gives when read back under the signature; a key with
    // no note byte keeps the first one.
    if (byte) pitch = spell_pitch(*byte, signature);
    memory_.spellings[number] = KeySpelling{
        pitch.note_number - 1, semitone_shift(pitch.accidental), pitch.octave};
  }
  for (int i = 0; i < score_.note_count; ++i) {
    ScoreNote& note = score_.notes[i];
    // The key that the note sounds, from its spelling so far.
    SpelledPitch spelled{note.step + 1, note.octave, Accidental::None};
    // Notes do not store their key, so it is worked out: A sharp in octave 4 is 69 + 1 = 70, which
    // a key of two flats then spells as B flat.
    int key = key_number(spelled) + note.alter;
    const KeySpelling& pitch = memory_.spellings[key];
    note.step = pitch.step;
    note.alter = pitch.alter;
    note.octave = pitch.octave;
  }
  spelled_ = true;
}

// The lines, named, and each note in its line where the layout moved it.
void MidiScoreReader::place_lines() {
  int line_at[kMostScoreLines];
  bool moved = keep_own_layout(line_at);
  for (int line = 0; line < score_.line_count; ++line) {
    const MidiLine& read = memory_.lines[line];
    score_.lines[line] =
        ScoreLine{line, read.track + 1, read.channel + 1, read.pitched};
    write_midi_line_name(read, score_.line_names[line]);
  }
  score_.part_count = score_.line_count;
  // The new places rise with the old ones, so this leaves the order of the lines among the notes
  // as it was.
  for (int i = 0; i < score_.note_count && moved; ++i) {
    score_.notes[i].line = line_at[score_.notes[i].line];
  }
}

void MidiScoreReader::finish() {
  if (tempo_changes_) notice("the tempo changes after the first are dropped");
  if (drums_) notice("the drums of channel 10 are left out");
  if (never_off_) notice("a note that is never turned off ends with its track");
  // Comes before the grid, which then sees the final line numbers and any empty parts.
  place_lines();
  GridMoves moves = place_notes_on_grid(score_, memory_, last_track_end_,
                                        reading_.grid, !lines_interleaved_);
  if (moves.count > 0) {
    notice("%d note%s moved onto the song's steps, the farthest by %g ticks",
           moves.count, moves.count == 1 ? "" : "s",
           static_cast<double>(moves.largest) / kUnitsPerTick);
  }
  // No dropped note begins before this time, so up to it the score is complete for the lines kept.
  score_.kept_until = first_dropped_;
  build_measures(score_, memory_);
}

Problem MidiScoreReader::run() {
  clear_score(score_);
  score_.is_midi_file = score_.notes_in_line_order = true;
  score_.keeps_closing_rests = true;
  memory_.signature_count = 0;
  // The memory is the caller's and may hold indexes from an earlier reading, even one refused
  // midway.
  for (auto& channel : memory_.sounding) {
    for (int& key : channel) key = kSilentKey;
  }
  std::size_t at = 0;
  Problem header = read_midi_header(file_, header_, at);
  if (!header.ok()) return header;
  score_.units_per_quarter = header_.ticks_per_quarter * kUnitsPerTick;
  if (!read_tracks(at)) return problem_;
  // Checked after all tracks are read, so a broken file is refused for its break before its drums.
  if (drums_ && reading_.strict) {
    return refusal(
        "channel 10 holds drums, which a bank part does not play (without "
        "--strict they are left out)");
  }
  // Needs both 480 ticks a quarter and a tempo event that fits the table, such as one of 476190
  // microseconds.
  score_.quarter_step = header_.ticks_per_quarter == kOwnTicksPerQuarter &&
                        has_tempo_ && is_table_tempo(score_.sound_tempo);
  finish();
  return problem_;
}

}  // namespace

Problem read_midi_file(std::string_view file, const MidiReading& reading,
                       Score& score, MidiMemory& memory) {
  return MidiScoreReader(file, reading, score, memory).run();
}

}  // namespace tonbrel
