#include "reader/song_import.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "bank/cp932.h"
#include "bank/key_signature.h"
#include "bank/pitch.h"
#include "bank/record_writer.h"
#include "bank/song_edit.h"
#include "bank/step_words.h"
#include "bank/tempo.h"
#include "bank/volume.h"
#include "util/utf8.h"

namespace tonbrel {

namespace {

constexpr double kTempoTolerance = 1.06;
// Tempos and velocities nearer than this are the same: the ones that
// tonbrel-musicxml writes are whole, or rounded to hundredths.
constexpr double kSameLevel = 0.5;
constexpr double kDefaultQuarterTempo = 120;
constexpr int kMiddleVolumeCode = 2;
// The longest name of a line in the refusal of too many lines, whose
// counts are at most 2^24, and the words around the names.
constexpr char kLongestLineName[] = ", 32: ";
constexpr std::size_t kLinesRefusalWords = 128;
static_assert(kMostScoreLines *
                      (sizeof(kLongestLineName) - 1 + kLineNameRoom - 1) +
                  kLinesRefusalWords <=
              kMessageRoom);

void set_text(char (&to)[kMessageRoom], const char* format, va_list values) {
  std::vsnprintf(to, kMessageRoom, format, values);
}

bool refuse(ImportReport& report, const char* measure, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool refuse(ImportReport& report, const char* measure, const char* format,
            ...) {
  va_list values;
  va_start(values, format);
  report.problem = refuse_in_list(report.refusal, measure, format, values);
  va_end(values);
  return false;
}

void warn(ImportReport& report, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void warn(ImportReport& report, const char* format, ...) {
  char warning[kMessageRoom];
  va_list values;
  va_start(values, format);
  set_text(warning, format, values);
  va_end(values);
  for (int i = 0; i < report.warning_count; ++i) {
    if (std::strcmp(report.warnings[i], warning) == 0) return;
  }
  if (report.warning_count == kMostWarnings) return;
  std::memcpy(report.warnings[report.warning_count++], warning, kMessageRoom);
}

// A note that sounds with `first`, a chord's first note: of its line, at
// its onset, and no rest or grace note.
bool is_chord_note(const ScoreNote& note, const ScoreNote& first) {
  return note.chord && note.line == first.line && note.onset == first.onset &&
         !note.rest && !note.grace && note.duration != 0;
}

class Importer {
 public:
  Importer(const Score& score, const ImportOptions& options,
           ImportWorkspace& work, ImportReport& report)
      : score_(score),
        options_(options),
        kept_(work.kept),
        part_steps_(work.part_steps),
        written_(work.written),
        report_(report) {}
  bool run(SongBank& bank, int song_index);

 private:
  bool has_codes() const;
  // What the messages call what was read.
  const char* noun() const { return score_.is_midi_file ? "file" : "score"; }
  void sort_lines();
  bool top_note() const { return options_.top_note || !options_.strict; }
  void name_line(int at, char (&names)[kMessageRoom]) const;
  bool holds_pitched_note(int line) const;
  void choose_first_lines();
  bool choose_lines();
  void find_line_ranges();
  bool keep_notes(int part, int line);
  // What keeping a line's notes works with, in locals that no note
  // written can alias.
  struct LineKeeping {
    KeptNote* notes;
    int count;
    int transpose;  // semitones from written to sounding
    std::int64_t from;
    std::int64_t length;
    std::int64_t last_end;  // of the last kept note; 0 before it
  };
  bool pitch_of(const ScoreNote& note, const LineKeeping& line, KeptNote& kept);
  bool choose_top(const LineKeeping& line, const ScoreNote* first,
                  const ScoreNote* end, KeptNote& top, bool& tie_stop);
  bool keep_chord(LineKeeping& line, const ScoreNote* first,
                  const ScoreNote* end);
  bool keep_all_notes();
  int measure_numbered(const char* number);
  bool choose_measures();
  bool cut_to_fit();
  bool refuse_overflow();

 public:
  bool plan(NoteChoice& choice);

 private:
  std::int64_t common_step(std::int64_t& count);
  bool find_step();
  double written_tempo() const;
  int own_tempo_code();
  void own_volume_codes(StoredCodes& codes);
  void own_step_count(StoredCodes& codes);
  void where_steps_end(char (&text)[kMessageRoom]) const;
  bool find_tempo();
  void choose_key();
  bool write_parts(RecordWriter& record, int end);
  bool write_song(SongBank& bank, int song_index);
  void write_name(SongBank& bank, int song_index);
  void summarize(const SongBank& bank, int song_index);
  // The steps of a time of the score, which stays below 2^49 units and
  // scale_ below 2^9, so the product never overflows.
  std::int64_t steps_of(std::int64_t time) const {
    return time * scale_ / step_;
  }

  const Score& score_;
  const ImportOptions& options_;
  KeptPart (&kept_)[kPartCount];
  PartSteps& part_steps_;
  WrittenNote (&written_)[kStepsPerPart];
  ImportReport& report_;
  int order_[kMostScoreLines] = {};
  // Each line's notes lie from its first to before its end.
  int line_first_[kMostScoreLines] = {};
  int line_end_[kMostScoreLines] = {};
  int chosen_[kPartCount] = {};
  int chosen_count_ = 0;
  bool ours_ = false;
  // One step is step_ / scale_ of the score's units.
  std::int64_t step_ = 1;
  std::int64_t scale_ = 1;
  std::int64_t step_count_ = 0;
  bool step_found_ = false;  // for the song's notes as they are kept
  // The song's window of the score: from this time, this long.
  std::int64_t from_ = 0;
  std::int64_t length_ = 0;
  std::int64_t notes_end_ = 0;  // of the last kept note, in the window
  int tempo_code_ = 0;
  KeyBytes key_ = {0, 0};
};

bool Importer::has_codes() const {
  return std::all_of(std::begin(score_.has_code), std::end(score_.has_code),
                     [](bool has) { return has; });
}

void Importer::sort_lines() {
  std::iota(order_, order_ + score_.line_count, 0);
  std::sort(order_, order_ + score_.line_count, [this](int a, int b) {
    const ScoreLine& x = score_.lines[a];
    const ScoreLine& y = score_.lines[b];
    if (x.part != y.part) return x.part < y.part;
    return x.staff != y.staff ? x.staff < y.staff : x.voice < y.voice;
  });
}

// ", 4: part 1 staff 1 voice 4": line `at` of the score order after the
// names before it in `names`.
void Importer::name_line(int at, char (&names)[kMessageRoom]) const {
  char name[kLineNameRoom];
  write_line_name(score_, order_[at], name);
  std::size_t used = std::strlen(names);
  std::snprintf(names + used, sizeof(names) - used, "%s%d: %s",
                used == 0 ? "" : ", ", at + 1, name);
}

bool Importer::holds_pitched_note(int line) const {
  return score_.lines[line].pitched;
}

// The first three lines that hold a pitched note, with a warning that
// names those left out.
void Importer::choose_first_lines() {
  char names[kMessageRoom] = {};
  chosen_count_ = 0;
  for (int i = 0; i < score_.line_count; ++i) {
    bool left_out =
        chosen_count_ == kPartCount || !holds_pitched_note(order_[i]);
    if (!left_out) {
      chosen_[chosen_count_++] = order_[i];
      continue;
    }
    name_line(i, names);
  }
  warn(report_,
       "the %s has %d lines and a bank song three parts: the song leaves "
       "out %s (--lines chooses others)",
       noun(), score_.line_count, names);
}

bool Importer::choose_lines() {
  if (options_.line_count == 0 && score_.line_count > kPartCount) {
    if (!options_.strict) return choose_first_lines(), true;
    char names[kMessageRoom] = {};
    for (int i = 0; i < score_.line_count; ++i) name_line(i, names);
    return refuse(report_, nullptr,
                  "the %s has %d lines and a bank song three parts; "
                  "choose them with --lines (%s)",
                  noun(), score_.line_count, names);
  }
  chosen_count_ = options_.line_count != 0
                      ? options_.line_count
                      : std::min(score_.line_count, kPartCount);
  for (int i = 0; i < chosen_count_; ++i) {
    int number = options_.line_count != 0 ? options_.lines[i] : i + 1;
    if (number < 1 || number > score_.line_count) {
      return refuse(report_, nullptr, "the %s has no line %d, only 1 to %d",
                    noun(), number, score_.line_count);
    }
    chosen_[i] = order_[number - 1];
  }
  return true;
}

// The note as the bank holds it in `line`: its time in the song's window,
// its sounding key and its spelling. Inline, as it runs for every note.
inline bool Importer::pitch_of(const ScoreNote& note, const LineKeeping& line,
                               KeptNote& kept) {
  if (note.unpitched) {
    return refuse(report_, note_measure(score_, note),
                  "an unpitched note has no pitch");
  }
  if (note.microtone) {
    return refuse(report_, note_measure(score_, note),
                  "a microtone is not a bank's note");
  }
  int alter = note.alter;
  if (std::abs(alter) > kSemitonesPerOctave) {
    return refuse(report_, note_measure(score_, note),
                  "a note is altered by more than an octave");
  }
  int transpose = line.transpose;
  SpelledPitch pitch{note.step + 1, note.octave, Accidental::None};
  int key = key_number(pitch) + alter + transpose;
  pitch.accidental = alter > 0   ? Accidental::Sharp
                     : alter < 0 ? Accidental::Flat
                                 : Accidental::None;
  if (alter < -1 || alter > 1 || transpose != 0) {
    if (transpose == 0) warn(report_, "a double sharp or flat is respelled");
    pitch = spell_key_number(key, score_.has_fifths && score_.fifths < 0);
  }
  if (pitch.octave < kLowestOctave || pitch.octave > kHighestOctave) {
    return refuse(report_, note_measure(score_, note),
                  "a note is in octave %d; a bank's notes are in "
                  "octaves 1 to 8",
                  pitch.octave);
  }
  std::int64_t onset = note.onset - line.from;
  std::int64_t duration = std::min(note.duration, line.length - onset);
  kept = KeptNote{onset, duration, key, pitch, &note};
  return true;
}

// The highest of a chord's notes from `first` to `end` in `top`, which
// holds the first, with whether it ends a tie.
// REQUIRES: the chord holds two notes or more.
bool Importer::choose_top(const LineKeeping& line, const ScoreNote* first,
                          const ScoreNote* end, KeptNote& top, bool& tie_stop) {
  for (const ScoreNote* chord_note = first + 1; chord_note < end;
       ++chord_note) {
    const ScoreNote& note = *chord_note;
    KeptNote kept = {};
    if (!pitch_of(note, line, kept)) return false;
    if (!top_note()) {
      return refuse(report_, note_measure(score_, note),
                    "a chord is more than a bank part plays (--top-note "
                    "keeps its highest note)");
    }
    if (kept.key > top.key) top = kept, tie_stop = note.tie_stop;
  }
  if (!options_.top_note) {
    warn(report_, "a chord keeps its top note (--strict refuses chords)");
  }
  return true;
}

// A note that sounds alone, or a chord's notes from `first` to `end`, of
// which the highest is kept in the line's next place; where it ends a tie
// (its kept note does, on the key of the note before it, which ends where
// it begins) it lengthens the note before instead.
bool Importer::keep_chord(LineKeeping& line, const ScoreNote* first,
                          const ScoreNote* end) {
  KeptNote top;
  if (!pitch_of(*first, line, top)) return false;
  bool tie_stop = first->tie_stop;
  if (end - first > 1 && !choose_top(line, first, end, top, tie_stop)) {
    return false;
  }
  if (tie_stop && line.count > 0) {
    KeptNote& last = line.notes[line.count - 1];
    if (last.key == top.key && line.last_end == top.onset) {
      last.duration += top.duration;
      line.last_end += top.duration;
      return true;
    }
  }
  if (top.onset < line.last_end) {
    return refuse(report_, note_measure(score_, *top.read),
                  "a line overlaps itself");
  }
  line.last_end = top.onset + top.duration;
  line.notes[line.count++] = top;
  return true;
}

// Each line's first note and the end of its notes: by halving where the
// notes are in line order, else in one walk.
void Importer::find_line_ranges() {
  if (score_.notes_in_line_order) {
    const ScoreNote* end = score_.notes + score_.note_count;
    const ScoreNote* first = score_.notes;
    for (int line = 0; line < score_.line_count; ++line) {
      const ScoreNote* after = std::partition_point(
          first, end,
          [line](const ScoreNote& note) { return note.line <= line; });
      line_first_[line] = static_cast<int>(first - score_.notes);
      line_end_[line] = static_cast<int>(after - score_.notes);
      first = after;
    }
    return;
  }
  std::fill(std::begin(line_first_), std::end(line_first_), score_.note_count);
  for (int i = 0; i < score_.note_count; ++i) {
    int line = score_.notes[i].line;
    line_first_[line] = std::min(line_first_[line], i);
    line_end_[line] = i + 1;
  }
}

// A chord's notes: the first, and those of its line after it that say
// that they sound with it.
bool Importer::keep_notes(int part, int line) {
  LineKeeping keeping = {kept_[part].notes,
                         0,
                         score_.parts[score_.lines[line].part].transpose,
                         from_,
                         length_,
                         0};
  const ScoreNote* last = score_.notes + line_end_[line];
  for (const ScoreNote* note = score_.notes + line_first_[line]; note < last;
       ++note) {
    if (note->line != line || note->rest) continue;
    if (note->grace) {
      warn(report_, "grace notes are dropped");
      continue;
    }
    if (note->duration == 0 || note->onset < keeping.from ||
        note->onset - keeping.from >= keeping.length) {
      continue;
    }
    const ScoreNote* end = note + 1;
    // Most notes are no chord: the search is not unrolled.
#pragma GCC unroll 1
    for (; end < last; ++end) {
      if (!is_chord_note(*end, *note)) break;
    }
    if (!keep_chord(keeping, note, end)) return false;
    note = end - 1;
  }
  kept_[part].count = keeping.count;
  return true;
}

// The longest value that divides the song's length and every kept onset
// and duration, or a quarter for a score that holds our codes and allows
// it; and the steps of the song at that step.
std::int64_t Importer::common_step(std::int64_t& count) {
  std::int64_t quarter = score_.units_per_quarter;
  std::int64_t common = length_;
  for (int part = 0; part < chosen_count_; ++part) {
    for (int i = 0; i < kept_[part].count; ++i) {
      common = common_divisor(common, kept_[part].notes[i].onset);
      common = common_divisor(common, kept_[part].notes[i].duration);
    }
  }
  bool on_quarters = common % quarter == 0;
  ours_ = has_codes() && on_quarters;
  bool quarter_step = ours_ || (score_.quarter_step && on_quarters);
  std::int64_t step = quarter_step ? quarter : (common != 0 ? common : quarter);
  count = (length_ + step - 1) / step;
  return step;
}

bool Importer::find_step() {
  if (!step_found_) step_ = common_step(step_count_);
  if (ours_) {
    tempo_code_ = own_tempo_code();
    return true;
  }
  return find_tempo();
}

// "in measure 33, beat 2": where a part's last step ends in the score, in
// quarters from its measure's start.
void Importer::where_steps_end(char (&text)[kMessageRoom]) const {
  std::int64_t time = from_ + kStepsPerPart * step_ / scale_;
  std::snprintf(text, kMessageRoom, "at the %s's end", noun());
  for (int i = 0; i < score_.measure_count; ++i) {
    const ScoreMeasure& measure = score_.measures[i];
    if (time < measure.start || time >= measure.end) continue;
    double beat = static_cast<double>(time - measure.start) /
                      static_cast<double>(score_.units_per_quarter) +
                  1;
    std::snprintf(text, kMessageRoom, "in measure %s, beat %.4g",
                  measure.number, beat);
    return;
  }
}

// The score's own tempo, quarters a minute, or 0 where it has none.
double Importer::written_tempo() const {
  return score_.sound_tempo > 0 ? score_.sound_tempo : score_.metronome_tempo;
}

// The stored tempo code, unless the score's own tempo is not the one that
// tonbrel-musicxml writes for it (someone changed it): then the table's
// nearest to the score's, one step a quarter.
int Importer::own_tempo_code() {
  int code = score_.codes.tempo_code;
  double tempo = written_tempo();
  if (tempo <= 0 || std::abs(tempo - playing_bpm(code)) < kSameLevel) {
    return code;
  }
  NearestTempo nearest = nearest_tempo(tempo);
  if (nearest.row.code == code) return code;
  warn(report_,
       "the score plays %.4g quarters a minute, not the %d of its "
       "tonbrel-tempo-code %d, which is dropped for code %d",
       tempo, playing_bpm(code), code, nearest.row.code);
  return nearest.row.code;
}

// The stored volume codes, but where a part's own dynamics are not those
// that tonbrel-musicxml writes for its code: then the code nearest to them.
void Importer::own_volume_codes(StoredCodes& codes) {
  for (int part = 0; part < chosen_count_; ++part) {
    const ScorePart& score_part =
        score_.parts[score_.lines[chosen_[part]].part];
    int code = codes.volume_codes[part];
    if (!score_part.has_velocity ||
        std::abs(score_part.velocity - velocity_of(code)) < kSameLevel) {
      continue;
    }
    int own = nearest_volume_code(score_part.velocity);
    if (own == code) continue;
    codes.volume_codes[part] = own;
    warn(report_,
         "part %d's dynamics are not those of its tonbrel-volume-code-%d, "
         "%d, which is dropped for code %d",
         part + 1, part + 1, code, codes.volume_codes[part]);
  }
}

// The stored step count, unless the kept notes go on past it (someone
// lengthened the score): then the score's own, to the end of the measure
// that holds its last note, at most a part's steps.
void Importer::own_step_count(StoredCodes& codes) {
  std::int64_t end = steps_of(notes_end_);
  if (end <= codes.step_count || end == 0) return;
  int own =
      static_cast<int>(std::min<std::int64_t>(step_count_, kStepsPerPart));
  warn(report_,
       "the score's notes go on past its tonbrel-step-count, %d, which is "
       "dropped for %d",
       codes.step_count, own);
  codes.step_count = own;
}

// The step rate, halving the step while it is below the table's slowest
// tempo and the song still fits; then the table's nearest code.
bool Importer::find_tempo() {
  double quarters = score_.sound_tempo > 0       ? score_.sound_tempo
                    : score_.metronome_tempo > 0 ? score_.metronome_tempo
                                                 : kDefaultQuarterTempo;
  double per_step = static_cast<double>(step_) /
                    static_cast<double>(score_.units_per_quarter * scale_);
  // A song of no step has no rate to raise.
  while (is_below_table(quarters / per_step) && step_count_ > 0 &&
         2 * step_count_ <= kStepsPerPart) {
    (step_ % 2 == 0 ? step_ /= 2 : scale_ *= 2);
    per_step /= 2;
    step_count_ *= 2;
  }
  std::int64_t numerator = step_;
  std::int64_t denominator = score_.units_per_quarter * scale_;
  std::int64_t divisor = std::gcd(numerator, denominator);
  if (step_count_ > kStepsPerPart) {
    char step[kMessageRoom];
    long long whole = numerator / divisor, part = denominator / divisor;
    if (part == 1) {
      std::snprintf(step, sizeof(step), "%lld quarter%s", whole,
                    whole == 1 ? "" : "s");
    } else {
      std::snprintf(step, sizeof(step), "%lld/%lld quarter", whole, part);
    }
    char end[kMessageRoom];
    where_steps_end(end);
    long long songs = (step_count_ + kStepsPerPart - 1) / kStepsPerPart;
    return refuse(report_, nullptr,
                  "the %s needs %lld steps of %s; a bank part holds %d, "
                  "which end %s (the %s would fill %lld songs at that "
                  "step)",
                  noun(), static_cast<long long>(step_count_), step,
                  kStepsPerPart, end, noun(), songs);
  }
  double rate = quarters / per_step;
  NearestTempo nearest = nearest_tempo(rate);
  if (nearest.ratio > kTempoTolerance && !options_.nearest_tempo) {
    if (options_.strict) {
      return refuse(report_, nullptr,
                    "the %s plays %.4g steps a minute; the nearest tempo "
                    "code, %d, plays %d (--nearest-tempo takes it)",
                    noun(), rate, nearest.row.code, nearest.row.bpm);
    }
    warn(report_,
         "the %s plays %.4g steps a minute; the nearest tempo code, %d, "
         "plays %d: at %.2f \u00D7 the written speed",
         noun(), rate, nearest.row.code, nearest.row.bpm,
         nearest.row.bpm / rate);
  }
  tempo_code_ = nearest.row.code;
  return true;
}

// The key bytes: the codes', or the first key's within five fifths.
void Importer::choose_key() {
  if (ours_) {
    key_ = KeyBytes{static_cast<std::uint8_t>(score_.codes.sharp_bits),
                    static_cast<std::uint8_t>(score_.codes.flat_bits)};
  } else if (score_.has_fifths && std::abs(score_.fifths) <= kMostKeyFifths) {
    key_ = key_bytes_of_fifths(score_.fifths);
  }
}

// Each part's notes as its steps up to step `end`, spelled in the key;
// false where the key's rule cannot spell a note, or after the refusal of
// a note that ends past a part's last step.
bool Importer::write_parts(RecordWriter& record, int end) {
  KeySignature signature = key_signature_of(key_.sharp_bits, key_.flat_bits);
  for (int part = 0; part < kPartCount; ++part) {
    int count = part < chosen_count_ ? kept_[part].count : 0;
    // In locals, as a note byte written may alias anything in memory.
    const KeptNote* notes = kept_[part].notes;
    WrittenNote* written = written_;
    for (int i = 0; i < count; ++i) {
      // Whole numbers: the step divides every kept onset and duration.
      std::int64_t onset = steps_of(notes[i].onset);
      std::int64_t length = steps_of(notes[i].duration);
      if (onset + length > kStepsPerPart) {
        return refuse(report_, note_measure(score_, *notes[i].read),
                      "a note ends after step %d; a bank part holds %d",
                      kStepsPerPart, kStepsPerPart);
      }
      std::optional<std::uint8_t> byte =
          note_byte_of(notes[i].pitch, signature);
      if (!byte) return false;
      written[i] =
          WrittenNote{static_cast<int>(onset), static_cast<int>(length), *byte};
    }
    write_part_steps(written_, count, end, part_steps_);
    record.set_part_steps(part, part_steps_);
  }
  return true;
}

void Importer::write_name(SongBank& bank, int song_index) {
  if (score_.title_is_cp932) {
    set_song_name_cp932(bank, song_index, score_.title);
  } else if (set_song_name(bank, song_index, score_.title).lacking) {
    warn(report_, "a character of the title that code page 932 lacks is ?");
  }
  if (score_.title_replaced) {
    warn(report_,
         "a byte of the title that is neither UTF-8 nor code page 932 is ?");
  }
}

int volume_code_of(const ScorePart& part) {
  return part.has_velocity ? nearest_volume_code(part.velocity)
                           : kMiddleVolumeCode;
}

bool Importer::write_song(SongBank& bank, int song_index) {
  RecordWriter record(bank, song_index);
  StoredCodes codes = ours_ ? score_.codes : StoredCodes{};
  codes.tempo_code = tempo_code_;
  if (ours_) {
    own_volume_codes(codes);
    own_step_count(codes);
  } else {
    codes.step_count = static_cast<int>(step_count_);
    for (int part = 0; part < kPartCount; ++part) {
      codes.volume_codes[part] =
          part < chosen_count_
              ? volume_code_of(score_.parts[score_.lines[chosen_[part]].part])
              : kMiddleVolumeCode;
    }
  }
  codes.sharp_bits = key_.sharp_bits;
  codes.flat_bits = key_.flat_bits;
  record.set_codes(codes);
  write_name(bank, song_index);
  int end = bounded_step_count(SongRecord(bank, song_index));
  if (write_parts(record, end)) return true;
  if (!report_.problem.ok()) return false;
  // No key where its rule cannot spell every note.
  key_ = KeyBytes{0, 0};
  record.set_key_bytes(key_.sharp_bits, key_.flat_bits);
  return write_parts(record, end);
}

// The notes of every chosen line within the song's measures; the song
// then ends with the measure that holds its last note, whatever silence
// the measures after it hold.
bool Importer::keep_all_notes() {
  for (int part = 0; part < chosen_count_; ++part) {
    if (!keep_notes(part, chosen_[part])) return false;
  }
  std::int64_t last = 0;
  for (int part = 0; part < chosen_count_; ++part) {
    const KeptPart& kept = kept_[part];
    if (kept.count > 0) {
      const KeptNote& note = kept.notes[kept.count - 1];
      last = std::max(last, note.onset + note.duration);
    }
  }
  notes_end_ = last;
  // A MIDI file keeps nothing of a song's closing rests but its length.
  if (score_.keeps_closing_rests) return true;
  for (int i = 0; i < score_.measure_count && last > 0; ++i) {
    const ScoreMeasure& measure = score_.measures[i];
    if (measure.start - from_ < last && measure.end - from_ >= last) {
      length_ = std::min(length_, measure.end - from_);
      break;
    }
  }
  return true;
}

// The measure numbered `number`, or -1 after a refusal where there is not
// exactly one.
int Importer::measure_numbered(const char* number) {
  int found = -1;
  for (int i = 0; i < score_.measure_count; ++i) {
    if (std::strcmp(score_.measures[i].number, number) != 0) continue;
    if (found >= 0) {
      return refuse(report_, nullptr, "the %s has more than one measure %s",
                    noun(), number),
             -1;
    }
    found = i;
  }
  if (found < 0)
    refuse(report_, nullptr, "the %s has no measure %s", noun(), number);
  return found;
}

// The measures that --measures names, with the pickup before the first.
bool Importer::choose_measures() {
  from_ = 0;
  length_ = score_.length;
  if (options_.first_measure[0] == '\0') return true;
  int first = measure_numbered(options_.first_measure);
  if (first < 0) return false;
  int last = measure_numbered(options_.last_measure);
  if (last < 0) return false;
  if (last < first) {
    return refuse(report_, nullptr, "measure %s comes after measure %s",
                  options_.first_measure, options_.last_measure);
  }
  if (first > 0 && score_.measures[first - 1].implicit) --first;
  from_ = score_.measures[first].start;
  length_ = score_.measures[last].end - from_;
  return true;
}

bool Importer::refuse_overflow() {
  return refuse(report_, nullptr,
                "the song's lines hold more than %d notes in its measures, "
                "more than a bank song could hold",
                kMostScoreNotes);
}

// The lines and measures whose notes a second reading of the score keeps.
bool Importer::plan(NoteChoice& choice) {
  sort_lines();
  if (!choose_lines()) return false;
  choice = NoteChoice{true, {}, chosen_count_, 0, -1};
  for (int part = 0; part < chosen_count_; ++part) {
    choice.lines[part] = score_.lines[chosen_[part]];
  }
  if (options_.first_measure[0] == '\0') return true;
  int first = measure_numbered(options_.first_measure);
  int last = measure_numbered(options_.last_measure);
  if (first < 0 || last < 0) return false;
  if (first > 0 && score_.measures[first - 1].implicit) --first;
  choice.first_measure = first;
  choice.last_measure = last;
  return true;
}

// Measures 1 to k for the largest k that fits in a part's steps, with a
// warning; none where even the first does not fit.
bool Importer::cut_to_fit() {
  step_ = common_step(step_count_);
  step_found_ = !score_.notes_overflow;
  bool cut = !options_.strict && options_.first_measure[0] == '\0' &&
             score_.measure_count > 0;
  if (!cut) return score_.notes_overflow ? refuse_overflow() : true;
  if (step_count_ <= kStepsPerPart && !score_.notes_overflow) return true;
  step_found_ = false;
  std::int64_t count = 0;
  // Where the room for notes filled, only the measures that end before it
  // can be measured.
  int measured = score_.measure_count;
  while (score_.notes_overflow && measured > 0 &&
         score_.measures[measured - 1].end > score_.kept_until) {
    --measured;
  }
  int fits = 0;
  for (int low = 1, high = measured; low <= high;) {
    int k = (low + high) / 2;
    length_ = score_.measures[k - 1].end;
    if (!keep_all_notes()) return false;
    common_step(count);
    if (count <= kStepsPerPart) {
      fits = k, low = k + 1;
    } else {
      high = k - 1;
    }
  }
  if (fits == 0 && score_.notes_overflow) return refuse_overflow();
  length_ = fits > 0 ? score_.measures[fits - 1].end : score_.length;
  if (!keep_all_notes()) return false;
  if (fits == 1) {
    warn(report_, "the song holds measure %s of %d", score_.measures[0].number,
         score_.measure_count);
  } else if (fits > 1) {
    warn(report_, "the song holds measures %s\u2013%s of %d",
         score_.measures[0].number, score_.measures[fits - 1].number,
         score_.measure_count);
  }
  return true;
}

bool Importer::run(SongBank& bank, int song_index) {
  for (int i = 0; i < score_.notice_count; ++i) {
    warn(report_, "%s", score_.notices[i]);
  }
  if (score_.tuplets_rounded) {
    warn(report_, "durations in tuplets are read as their exact values");
  }
  sort_lines();
  find_line_ranges();
  if (!choose_lines() || !choose_measures() || !keep_all_notes() ||
      !cut_to_fit() || !find_step()) {
    return false;
  }
  for (int part = 0; part < chosen_count_; ++part) {
    if (score_.parts[score_.lines[chosen_[part]].part].velocity_changes) {
      warn(report_, "the dynamics after the first of a part are dropped");
    }
  }
  choose_key();
  if (!write_song(bank, song_index)) return false;
  summarize(bank, song_index);
  return true;
}

void Importer::summarize(const SongBank& bank, int song_index) {
  ImportSummary& summary = report_.summary;
  std::int64_t parts = score_.units_per_quarter * scale_;
  std::int64_t divisor = std::gcd(step_, parts);
  summary.step_quarters = step_ / divisor;
  summary.step_parts = parts / divisor;
  // The count that the song now holds: our score's stored one where it stands.
  summary.step_count = SongRecord(bank, song_index).step_count();
  summary.tempo_code = tempo_code_;
  summary.line_count = chosen_count_;
  for (int part = 0; part < chosen_count_; ++part) {
    summary.lines[part] = chosen_[part];
    summary.line_numbers[part] =
        static_cast<int>(
            std::find(order_, order_ + score_.line_count, chosen_[part]) -
            order_) +
        1;
  }
}

}  // namespace

bool plan_second_reading(const Score& score, const ImportOptions& options,
                         ImportWorkspace& work, NoteChoice& choice) {
  if (!score.notes_overflow || score.choice.chosen) return false;
  static_assert(sizeof(ImportReport) < 64 * 1024);
  ImportReport scratch = {};
  return Importer(score, options, work, scratch).plan(choice);
}

void import_song(const Score& score, const ImportOptions& options,
                 SongBank& bank, int song_index, ImportWorkspace& work,
                 ImportReport& report) {
  report = ImportReport{};
  Importer importer(score, options, work, report);
  work.copy = bank;
  if (importer.run(work.copy, song_index)) bank = work.copy;
}

}  // namespace tonbrel
