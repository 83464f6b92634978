// A score as the import reads it, from a MusicXML document or a MIDI
// file: its notes line by line, in one time unit for the whole score, and
// what the import takes from around them (the title, the first tempo, key
// and dynamics, the transpositions and the codes that tonbrel-musicxml
// keeps). reader/score_reader reads it from a MusicXML document and
// reader/midi_file from a MIDI file. A refusal is a Problem whose words
// and measure number, where they are not literals, lie in a RefusalRoom.

#ifndef TONBREL_READER_SCORE_H_
#define TONBREL_READER_SCORE_H_

#include <cstdarg>
#include <cstdint>
#include <numeric>

#include "bank/stored_codes.h"
#include "util/problem.h"

namespace tonbrel {

inline constexpr int kMostScoreNotes = 8192;
inline constexpr int kMostScoreLines = 32;
inline constexpr int kMostScoreParts = kMostScoreLines;
inline constexpr std::size_t kTitleRoom = 512;
// Room for the longest message of the reader and the import, whole: the
// refusal that names every line of the score (song_import.cc bounds it).
inline constexpr std::size_t kMessageRoom = 4096;
inline constexpr std::size_t kMeasureNumberRoom = 16;
inline constexpr int kMostScoreMeasures = 4096;
// No MusicXML score nests the elements that the reader acts on nearly this
// deep; a document that does is refused.
inline constexpr int kDeepestOpenElements = 32;
inline constexpr std::size_t kLineNameRoom = 64;
inline constexpr int kMostNotices = 4;

// The room that a refusal's words, written out with their numbers, and
// its measure's number are kept in, for the Problem that views them.
struct RefusalRoom {
  char text[kMessageRoom];
  char measure[kMeasureNumberRoom];
};

// A line: one voice of one staff of one part.
struct ScoreLine {
  int part;
  int staff;
  int voice;
  bool pitched;  // it holds a note with a pitch
};

// The notes that a reading keeps: every one that fits, or only those of
// some lines (by part, staff and voice) within some measures (by their
// place in each part, from 0), for a second reading of a score whose
// notes did not all fit.
struct NoteChoice {
  bool chosen;
  ScoreLine lines[3];
  int line_count;
  int first_measure;
  int last_measure;  // -1: to the end
};

struct ScoreNote {
  int line;
  std::int64_t onset;  // in the score's units
  std::int64_t duration;
  // Its measure's number in a MusicXML score; a MIDI file's notes leave it
  // empty, and note_measure() finds theirs from the onset.
  char measure[kMeasureNumberRoom];
  bool rest;
  bool chord;  // sounds with the note before it
  bool grace;
  bool unpitched;
  bool tie_start;
  bool tie_stop;
  bool microtone;  // its alter is no whole number of semitones
  int step;        // 0 C to 6 B
  int alter;       // in semitones, where it is whole
  int octave;
};

// A measure of the score's first part, which every part shares: its
// number attribute, its start and the end of its longest voice.
struct ScoreMeasure {
  char number[kMeasureNumberRoom];
  std::int64_t start;
  std::int64_t end;
  bool implicit;  // a pickup or another measure that is not counted
};

struct ScorePart {
  int transpose;  // semitones from written to sounding
  bool has_velocity;
  double velocity;  // of the first dynamics
  bool velocity_changes;
};

struct Score {
  ScoreNote notes[kMostScoreNotes];
  int note_count;
  ScoreLine lines[kMostScoreLines];
  int line_count;
  ScorePart parts[kMostScoreParts];
  int part_count;
  ScoreMeasure measures[kMostScoreMeasures];
  int measure_count;
  NoteChoice choice;  // set by the caller, kept by the reader
  // More notes than the room holds were read: those from this time on
  // (in the units of the end of the reading) were not kept.
  bool notes_overflow;
  std::int64_t kept_until;
  std::int64_t units_per_quarter;
  std::int64_t length;     // to the end of the last measure
  char title[kTitleRoom];  // UTF-8: the work title, else the movement title
  bool has_work_title;
  double sound_tempo;  // quarters a minute; 0 when none
  double metronome_tempo;
  bool has_fifths;
  int fifths;
  bool tuplets_rounded;  // durations in tuplets read as their exact values
  StoredCodes codes;
  bool has_code[kStoredCodeCount];
  // What only a MIDI file gives: names of its lines; its notes in line
  // order; a length that is the song's end, closing rests and all; one step
  // a quarter where every onset falls on a quarter; a title in code page
  // 932 as it stands, in which bytes of neither encoding became "?"; and
  // the reader's warnings.
  bool is_midi_file;
  char line_names[kMostScoreLines][kLineNameRoom];
  bool notes_in_line_order;
  bool keeps_closing_rests;
  bool quarter_step;
  bool title_is_cp932;
  bool title_replaced;
  char notices[kMostNotices][kMessageRoom];
  int notice_count;
  RefusalRoom refusal;  // of the reading
};

// A refusal whose words printf writes from `format` into `room`, in the
// measure numbered `measure` where it is not null.
Problem refuse_in(RefusalRoom& room, const char* measure, const char* format,
                  ...) __attribute__((format(printf, 3, 4)));
Problem refuse_in_list(RefusalRoom& room, const char* measure,
                       const char* format, va_list values)
    __attribute__((format(printf, 3, 0)));
// The refusal `words`, with the measure's number kept in `room`.
// REQUIRES: `words` outlive the problem.
Problem refusal_in_measure(RefusalRoom& room, const char* measure,
                           std::string_view words);

// The greatest common divisor of two times, at once where `time` is a
// multiple of `common`, as most onsets are of the step found so far.
constexpr std::int64_t common_divisor(std::int64_t common, std::int64_t time) {
  return common != 0 && time % common == 0 ? common : std::gcd(common, time);
}

// The number of the measure that holds `note`, for a message.
// REQUIRES: a MIDI file's score has its measures, as every one that holds
// a note does.
const char* note_measure(const Score& score, const ScoreNote& note);

// Empties `score` for a reading, keeping its choice.
void clear_score(Score& score);

// "part 1 staff 1 voice 2", or for a MIDI file the line's own name.
void write_line_name(const Score& score, int line, char (&name)[kLineNameRoom]);

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_H_
