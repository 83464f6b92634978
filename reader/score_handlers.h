// The handlers that turn expat's events into a Score: which elements are
// read, what their text means, where each note falls in time and in which
// line. The reader (score_reader.cc) drives expat and calls these.

#ifndef TONBREL_READER_SCORE_HANDLERS_H_
#define TONBREL_READER_SCORE_HANDLERS_H_

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "reader/score.h"

namespace tonbrel {

inline constexpr std::size_t kTextRoom = 256;

// The elements that the reader acts on.
enum class Element : std::uint8_t {
  None,  // no element: what is collected when no text is
  WorkTitle,
  MovementTitle,
  Field,
  Divisions,
  Fifths,
  Chromatic,
  OctaveChange,
  Step,
  DisplayStep,
  Alter,
  Octave,
  Duration,
  Voice,
  Staff,
  BeatUnit,
  PerMinute,
  Part,
  Measure,
  Note,
  Grace,
  Chord,
  Rest,
  Unpitched,
  Tie,
  Backup,
  Forward,
  Metronome,
  BeatUnitDot,
  NoteType,
  Dot,
  ActualNotes,
  NormalNotes,
  NormalType,
  Direction,
  Dynamics,
  Key,
  Transpose,
  Sound,
};
inline constexpr int kElementKinds = static_cast<int>(Element::Sound) + 1;

class ScoreHandlers {
 public:
  ScoreHandlers(Score& score, XML_Parser parser)
      : score_(score), parser_(parser) {}

  void on_start(std::string_view name, const XML_Char** attributes);
  void on_end(std::string_view name);
  // Takes text of the element whose text is being collected.
  void on_text_bytes(const XML_Char* bytes, int size);
  XML_Parser expat() const { return parser_; }
  // Keeps the first refusal, in the measure being read, and stops the
  // parser. REQUIRES: `words` is a literal.
  void refuse(std::string_view words);
  const Problem& problem() const { return problem_; }

 private:
  void start_element(Element element, const XML_Char** attributes);
  void end_element(Element element);
  void start_field(const XML_Char* name);
  void start_part();
  void start_measure(const XML_Char* number, const XML_Char* implicit);
  void start_tie(const XML_Char* type);
  void on_text(Element element);
  // The text collected, or none where it did not fit its room.
  std::string_view number_text() const;
  void set_divisions(std::optional<std::int64_t> divisions);
  void refine_units(std::int64_t factor);
  void round_to_tuplet();
  std::int64_t units();
  void advance(std::int64_t& time, std::int64_t units);
  int given_count(const char* problem);
  void read_code();
  void read_fifths();
  void read_step();
  void read_alter();
  void read_octave();
  void read_per_minute();
  void read_sound(const XML_Char** attributes);
  void check_root(std::string_view name, const XML_Char** attributes);
  void read_transpose(Element element);
  void start_note();
  void end_note();
  bool chosen(int line) const;
  // Whether an element of this kind is open around the one being read.
  bool inside(Element element) const;
  void open(Element element);
  void close(Element element);
  void keep_note();
  void add_velocity(double velocity);
  // A direction's mark and its sound are one dynamics: the sound's where
  // it has one, which says how it plays.
  void direction_velocity(double velocity, bool from_sound);
  int line_of(int staff, int voice);

  Score& score_;
  XML_Parser parser_;
  Problem problem_;
  char text_[kTextRoom] = {};
  std::size_t text_size_ = 0;
  bool text_cut_ = false;
  int depth_ = 0;  // of all the open elements
  // The open elements that the reader acts on, the innermost last, and
  // how many of each kind are open.
  Element open_[kDeepestOpenElements] = {};
  int open_count_ = 0;
  int open_kinds_[kElementKinds] = {};
  Element collecting_ = Element::None;  // whose text is collected
  int field_ = -1;  // the stored code that a miscellaneous field names
  int part_ = -1;
  std::int64_t divisions_ = 1;
  std::int64_t position_ = 0;
  std::int64_t measure_end_ = 0;
  int measure_index_ = -1;  // of the measure being read, in its part
  char measure_[kMeasureNumberRoom] = {};
  ScoreNote note_ = {};
  // A note's own voice and staff, where it has them; a chord's.
  std::optional<int> note_voice_, note_staff_;
  int chord_voice_ = 1, chord_staff_ = 1;
  // A note's value, in 128ths of a quarter, and its dots and tuplet.
  int note_value_ = 0;
  int note_dots_ = 0;
  std::int64_t actual_notes_ = 0, normal_notes_ = 0;
  bool normal_type_ = false;
  double direction_mark_ = -1, direction_sound_ = -1;
  std::int64_t last_onset_ = 0;
  std::int64_t move_ = 0;  // a backup's or forward's duration
  double beat_unit_ = 0;
  int beat_dots_ = 0;
  std::int64_t chromatic_ = 0,
               octave_change_ = 0;  // of the transpose being read
};

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_HANDLERS_H_
