// A score put into one song of a bank. Each chosen line of the score (a
// voice of a staff of a part, in score order) becomes a bank part; the
// step is the longest value that divides every onset and duration, halved
// while its rate is below the tempo table's and the song still fits; the
// tempo code is the table's nearest; the first key gives the key bytes
// where the key's rule can spell every note, and the notes carry their own
// accidentals where it cannot; the first dynamics of a part gives its
// volume; the work's title is the name. Where the score holds the codes
// that tonbrel-musicxml keeps, they are the song's codes, and one step is
// one quarter. Only the song's named fields are written.

#ifndef TONBREL_READER_SONG_IMPORT_H_
#define TONBREL_READER_SONG_IMPORT_H_

#include <cstdint>

#include "bank/pitch.h"
#include "bank/song_bank.h"
#include "bank/step_words.h"
#include "reader/midi_file.h"
#include "reader/score.h"
#include "reader/score_archive.h"

namespace tonbrel {

inline constexpr int kMostWarnings = 8;

// What the import may change to make a score fit, and what it asks for.
// Without `strict`, a score of more than three lines gives its first three
// that hold a pitched note, a chord its top note and a tempo off the table
// the table's nearest, each with a warning; `strict` refuses each instead,
// unless its option asks for it.
struct ImportOptions {
  int lines[kPartCount];  // numbers from 1 in score order
  int line_count = 0;     // 0: every line, at most three
  bool top_note = false;
  bool nearest_tempo = false;
  bool strict = false;
  // The measures that the song holds, by their number attributes; empty
  // for every measure, or without `strict` the first ones that fit.
  char first_measure[kMeasureNumberRoom] = {};
  char last_measure[kMeasureNumberRoom] = {};
};

struct KeptNote {
  std::int64_t onset;
  std::int64_t duration;
  int key;  // the sounding MIDI key
  SpelledPitch pitch;
  const ScoreNote* read;  // the score's note, for a message
};

struct KeptPart {
  KeptNote notes[kMostScoreNotes];
  int count;
};

// The memory that reading and importing a score work in, which the
// caller owns and passes down: the parsers' arenas, the archive's rooms
// and the MIDI reader's, the score read, the notes kept for each part, the
// steps written from them, and the bank that is written before it replaces the
// caller's. Two imports with two workspaces may run at once.
struct ImportWorkspace {
  XmlArena xml;
  ArchiveMemory archive;
  MidiMemory midi;
  Score score;
  KeptPart kept[kPartCount];
  PartSteps part_steps;
  WrittenNote written[kStepsPerPart];
  SongBank copy;
};

// What the song holds, for a run that only shows it: its step in
// quarters, its steps and tempo code, and the score's lines that its parts
// are (indices into Score::lines, and their numbers in score order).
struct ImportSummary {
  long long step_quarters;  // the step is step_quarters / step_parts quarter
  long long step_parts;
  int step_count;
  int tempo_code;
  int lines[kPartCount];
  int line_numbers[kPartCount];
  int line_count;
};

struct ImportReport {
  Problem problem;      // none when the song was written
  RefusalRoom refusal;  // of the problem
  char warnings[kMostWarnings][kMessageRoom];
  int warning_count;
  ImportSummary summary;
};

// Where the score's notes did not all fit in its room, the choice of the
// notes (those of the lines and measures that the import takes) that a
// second reading keeps, and true; false where none is needed or the
// import will refuse the score anyway.
bool plan_second_reading(const Score& score, const ImportOptions& options,
                         ImportWorkspace& work, NoteChoice& choice);

// REQUIRES: 0 <= song_index < kSongCount; `score` was read without a
// problem. On a problem the bank is left as it was.
void import_song(const Score& score, const ImportOptions& options,
                 SongBank& bank, int song_index, ImportWorkspace& work,
                 ImportReport& report);

}  // namespace tonbrel

#endif  // TONBREL_READER_SONG_IMPORT_H_
