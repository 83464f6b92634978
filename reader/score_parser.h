// The handlers that turn expat's events into a Score: which elements are
// read, what their text means, where each note falls in time and in which
// line. The reader (score_reader.cc) drives expat and calls these.

#ifndef TONBREL_READER_SCORE_PARSER_H_
#define TONBREL_READER_SCORE_PARSER_H_

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/score.h"

namespace tonbrel {

inline constexpr std::size_t kTextRoom = 256;

// The elements whose text the reader takes.
enum class Text {
  None,
  WorkTitle,
  MovementTitle,
  Field,
  Divisions,
  Fifths,
  Chromatic,
  OctaveChange,
  Step,
  Alter,
  Octave,
  Duration,
  Voice,
  Staff,
  BeatUnit,
  PerMinute,
};

class ScoreParser {
 public:
  ScoreParser(Score& score, XML_Parser parser)
      : score_(score), parser_(parser) {}

  void on_start(std::string_view name, const XML_Char** attributes);
  void on_end(std::string_view name);
  // Takes text of the element whose text is being collected.
  void on_text_bytes(const XML_Char* bytes, int size);
  // Keeps the first refusal and stops the parser.
  void refuse(const char* message);
  const ScoreProblem& problem() const { return problem_; }
  // The problem, set from outside the handlers.
  ScoreProblem& problem() { return problem_; }

 private:
  void on_text(Text kind);
  void set_divisions(std::int64_t divisions);
  std::int64_t units(const char* text);
  void read_transpose(Text kind, bool integer, long value);
  void start_note();
  void end_note();
  void add_velocity(double velocity);
  int line_of(int staff, int voice);

  Score& score_;
  XML_Parser parser_;
  ScoreProblem problem_ = {};
  char text_[kTextRoom] = {};
  std::size_t text_size_ = 0;
  Text collecting_ = Text::None;
  int field_ = -1;  // the stored code that a miscellaneous field names
  int part_ = -1;
  std::int64_t divisions_ = 1;
  std::int64_t position_ = 0;
  std::int64_t measure_end_ = 0;
  char measure_[kMeasureNumberRoom] = {};
  bool in_note_ = false, in_backup_ = false, in_forward_ = false;
  bool in_metronome_ = false, in_dynamics_ = false, in_transpose_ = false;
  bool in_key_ = false;
  ScoreNote note_ = {};
  int note_voice_ = 1, note_staff_ = 1;
  std::int64_t last_onset_ = 0;
  std::int64_t move_ = 0;  // a backup's or forward's duration
  double beat_unit_ = 0;
  int beat_dots_ = 0;
  long chromatic_ = 0, octave_change_ = 0;  // of the transpose being read
};

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_PARSER_H_
