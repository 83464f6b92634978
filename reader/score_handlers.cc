#include "reader/score_handlers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "bank/pitch.h"
#include "reader/score_number.h"

namespace tonbrel {

namespace {

// No time in the score may pass this many quarters, and no quarter is
// divided more finely: every time in the score's units stays below 2^48,
// so that the sum of two times never overflows.
constexpr std::int64_t kLongestQuarters = std::int64_t{1} << 24;
constexpr std::int64_t kFinestUnits = std::int64_t{1} << 24;
// No count in a score is larger: a larger one is read as no count at all.
constexpr std::int64_t kLargestCount = std::int64_t{1} << 24;
constexpr std::int64_t kHighestScoreOctave = 9;
// A tempo or dynamics value beyond this is no number a song can play.
constexpr double kLargestLevel = 1e6;
// More dots than this make no difference to a double's beat.
constexpr int kMostBeatDots = 60;
constexpr double kDynamicsToVelocity = 0.9;  // sound dynamics 100 is 90

// The elements that the reader acts on, by name, each found once per start
// and end in a table hashed at compile time.

struct NamedElement {
  std::string_view name;
  Element element;
  bool collects;  // its text is collected
};

constexpr NamedElement kElements[] = {
    {"work-title", Element::WorkTitle, true},
    {"movement-title", Element::MovementTitle, true},
    {"miscellaneous-field", Element::Field, true},
    {"divisions", Element::Divisions, true},
    {"fifths", Element::Fifths, true},
    {"chromatic", Element::Chromatic, true},
    {"octave-change", Element::OctaveChange, true},
    {"step", Element::Step, true},
    // An unpitched note's display step is no pitch, and is read as none.
    {"display-step", Element::DisplayStep, true},
    {"alter", Element::Alter, true},
    {"octave", Element::Octave, true},
    {"duration", Element::Duration, true},
    {"voice", Element::Voice, true},
    {"staff", Element::Staff, true},
    {"beat-unit", Element::BeatUnit, true},
    {"per-minute", Element::PerMinute, true},
    {"part", Element::Part, false},
    {"measure", Element::Measure, false},
    {"note", Element::Note, false},
    {"grace", Element::Grace, false},
    {"chord", Element::Chord, false},
    {"rest", Element::Rest, false},
    {"unpitched", Element::Unpitched, false},
    {"tie", Element::Tie, false},
    {"backup", Element::Backup, false},
    {"forward", Element::Forward, false},
    {"metronome", Element::Metronome, false},
    {"beat-unit-dot", Element::BeatUnitDot, false},
    {"type", Element::NoteType, true},
    {"dot", Element::Dot, false},
    {"actual-notes", Element::ActualNotes, true},
    {"normal-notes", Element::NormalNotes, true},
    {"normal-type", Element::NormalType, false},
    {"direction", Element::Direction, false},
    {"dynamics", Element::Dynamics, false},
    {"key", Element::Key, false},
    {"transpose", Element::Transpose, false},
    {"sound", Element::Sound, false},
};

constexpr std::size_t kElementSlots = 128;
constexpr std::int8_t kNoElement = -1;
static_assert(std::size(kElements) < kElementSlots / 2);

// A name's slot: its length and its first and last bytes, which tell the
// reader's names apart almost everywhere. REQUIRES: a name is not empty.
constexpr std::size_t slot_of(std::string_view name) {
  return (name.size() * 37 + static_cast<unsigned char>(name.front()) * 5 +
          static_cast<unsigned char>(name.back())) %
         kElementSlots;
}

struct ElementSlots {
  std::int8_t element[kElementSlots];
};

constexpr ElementSlots make_element_slots() {
  ElementSlots slots = {};
  for (std::int8_t& element : slots.element) element = kNoElement;
  for (std::size_t i = 0; i < std::size(kElements); ++i) {
    std::size_t slot = slot_of(kElements[i].name);
    while (slots.element[slot] != kNoElement) {
      slot = (slot + 1) % kElementSlots;
    }
    slots.element[slot] = static_cast<std::int8_t>(i);
  }
  return slots;
}

constexpr ElementSlots kElementSlotTable = make_element_slots();

// The element of that name, or null for one that the reader passes by.
// REQUIRES: `name` is not empty, as no XML name is.
const NamedElement* element_named(std::string_view name) {
  for (std::size_t slot = slot_of(name);
       kElementSlotTable.element[slot] != kNoElement;
       slot = (slot + 1) % kElementSlots) {
    const NamedElement& element = kElements[kElementSlotTable.element[slot]];
    if (element.name == name) return &element;
  }
  return nullptr;
}

struct MarkVelocity {
  std::string_view mark;
  int velocity;
};

// The velocities that players give the dynamics marks.
constexpr MarkVelocity kMarks[] = {
    {"pppp", 10}, {"ppp", 16},  {"pp", 33},  {"p", 49},    {"mp", 64},
    {"mf", 80},   {"f", 96},    {"ff", 112}, {"fff", 126}, {"ffff", 127},
    {"sf", 112},  {"sfz", 112}, {"fz", 112}, {"fp", 96},
};

struct NoteValue {
  std::string_view name;
  double quarters;
};

constexpr NoteValue kBeatUnits[] = {
    {"breve", 8},    {"whole", 4},   {"half", 2},     {"quarter", 1},
    {"eighth", 0.5}, {"16th", 0.25}, {"32nd", 0.125}, {"64th", 0.0625},
};

// A note's value by its type, in 128ths of a quarter.
struct TypeValue {
  std::string_view name;
  int value;
};

constexpr TypeValue kNoteTypes[] = {
    {"breve", 1024},  {"whole", 512}, {"half", 256},
    {"quarter", 128}, {"eighth", 64}, {"16th", 32},
    {"32nd", 16},     {"64th", 8},    {"128th", 4},
};
constexpr std::int64_t kTypeUnitsPerQuarter = 128;
constexpr int kMostTupletDots = 4;
// A tuplet of more notes, or a note longer than this many quarters, is
// taken as it is written, so that the sums below stay within 2^50.
constexpr std::int64_t kMostTupletNotes = 256;
constexpr std::int64_t kLongestTupletNote = 64;
// How near a tuplet's note must be to its exact value, as a part of a
// quarter, to be read as that value.
constexpr std::int64_t kTupletTolerance = 64;

bool is(std::string_view name, std::string_view wanted) {
  return name == wanted;
}

const XML_Char* attribute(const XML_Char** attributes, std::string_view name) {
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    if (name == attributes[i]) return attributes[i + 1];
  }
  return nullptr;
}

void copy_text(char* to, std::size_t room, std::string_view text) {
  std::size_t size = text.size() < room ? text.size() : room - 1;
  std::memcpy(to, text.data(), size);
  to[size] = '\0';
}

std::optional<std::int64_t> read_any_count(std::string_view text) {
  return read_count(text, -kLargestCount, kLargestCount);
}

}  // namespace

void ScoreHandlers::on_text_bytes(const XML_Char* bytes, int size) {
  if (collecting_ == Element::None) return;
  std::size_t room = kTextRoom - 1 - text_size_;
  text_cut_ = text_cut_ || static_cast<std::size_t>(size) > room;
  std::size_t take = static_cast<std::size_t>(size) < room
                         ? static_cast<std::size_t>(size)
                         : room;
  std::memcpy(text_ + text_size_, bytes, take);
  text_size_ += take;
  text_[text_size_] = '\0';
}

void ScoreHandlers::refuse(std::string_view words) {
  if (!problem_.ok()) return;
  problem_ = refusal_in_measure(score_.refusal, measure_, words);
  XML_StopParser(parser_, XML_FALSE);
}

// REQUIRES: `divisions` read within 0 to kFinestUnits.
void ScoreHandlers::set_divisions(std::optional<std::int64_t> divisions) {
  if (!divisions || *divisions == 0) {
    refuse("the score's divisions are not a count of 1 or more");
    return;
  }
  std::int64_t common = std::lcm(score_.units_per_quarter, *divisions);
  if (common > kFinestUnits) {
    refuse("the score divides a quarter more finely than the import can");
    return;
  }
  refine_units(common / score_.units_per_quarter);
  divisions_ = *divisions;
}

// Every time of the score so far in units `factor` times finer.
void ScoreHandlers::refine_units(std::int64_t factor) {
  for (int i = 0; i < score_.note_count; ++i) {
    score_.notes[i].onset *= factor;
    score_.notes[i].duration *= factor;
  }
  score_.length *= factor;
  score_.kept_until *= factor;
  for (int i = 0; i < score_.measure_count; ++i) {
    score_.measures[i].start *= factor;
    score_.measures[i].end *= factor;
  }
  position_ *= factor;
  measure_end_ *= factor;
  last_onset_ *= factor;
  note_.duration *= factor;
  score_.units_per_quarter *= factor;
}

// A note of a tuplet whose duration a notation program rounded to its
// divisions (171/1024 for a sixteenth of a triplet) is read as its exact
// value, in units fine enough to hold it, where it is within 1/64 of a
// quarter of it.
void ScoreHandlers::round_to_tuplet() {
  if (actual_notes_ <= 0 || normal_notes_ <= 0 || normal_type_ ||
      note_value_ == 0 || note_dots_ > kMostTupletDots ||
      actual_notes_ > kMostTupletNotes || normal_notes_ > kMostTupletNotes ||
      note_.duration > kLongestTupletNote * score_.units_per_quarter) {
    return;
  }
  std::int64_t dotted = (std::int64_t{2} << note_dots_) - 1;
  std::int64_t exact = note_value_ * dotted * normal_notes_;  // quarters, over
  std::int64_t over =
      kTypeUnitsPerQuarter * (std::int64_t{1} << note_dots_) * actual_notes_;
  std::int64_t divisor = std::gcd(exact, over);
  exact /= divisor, over /= divisor;
  std::int64_t units = score_.units_per_quarter;
  std::int64_t off = note_.duration * over - exact * units;
  if (off == 0 || std::abs(off) * kTupletTolerance > units * over) return;
  std::int64_t factor = over / std::gcd(exact * units, over);
  if (units * factor > kFinestUnits) return;
  refine_units(factor);
  note_.duration = exact * score_.units_per_quarter / over;
  score_.tuplets_rounded = true;
}

std::string_view ScoreHandlers::number_text() const {
  return text_cut_ ? std::string_view() : std::string_view(text_, text_size_);
}

// A duration of the score in its units; refuses what is not one.
std::int64_t ScoreHandlers::units() {
  std::optional<std::int64_t> value =
      read_whole_decimal(number_text(), 0, kLongestQuarters * divisions_);
  if (!value) {
    refuse("a duration is not a whole number of divisions within any song");
    return 0;
  }
  return *value * (score_.units_per_quarter / divisions_);
}

// Moves `time` on by `units`, which the score's bound keeps from
// overflowing; refuses a time past the bound.
void ScoreHandlers::advance(std::int64_t& time, std::int64_t units) {
  if (time + units > kLongestQuarters * score_.units_per_quarter) {
    refuse("the score is longer than any song");
    return;
  }
  time += units;
}

int ScoreHandlers::line_of(int staff, int voice) {
  for (int i = 0; i < score_.line_count; ++i) {
    const ScoreLine& line = score_.lines[i];
    if (line.part == part_ && line.staff == staff && line.voice == voice) {
      return i;
    }
  }
  if (score_.line_count == kMostScoreLines) {
    refuse("the score has more lines than the import can tell apart");
    return 0;
  }
  score_.lines[score_.line_count] = ScoreLine{part_, staff, voice, false};
  return score_.line_count++;
}

void ScoreHandlers::add_velocity(double velocity) {
  if (part_ < 0) return;
  ScorePart& part = score_.parts[part_];
  if (!part.has_velocity) {
    part.has_velocity = true;
    part.velocity = velocity;
  } else if (velocity != part.velocity) {
    part.velocity_changes = true;
  }
}

void ScoreHandlers::read_transpose(Element element) {
  std::optional<std::int64_t> value =
      element == Element::Chromatic
          ? read_whole_decimal(number_text(), -kLargestCount, kLargestCount)
          : read_any_count(number_text());
  if (!value) {
    refuse("a transposition is not a count of semitones and octaves");
    return;
  }
  (element == Element::Chromatic ? chromatic_ : octave_change_) = *value;
}

// What a note's elements set is the note's until the next note starts, and
// is read only as the note ends; so only an element whose text may be
// refused looks at where it stands.
void ScoreHandlers::start_note() {
  note_ = ScoreNote{};
  copy_text(note_.measure, kMeasureNumberRoom, measure_);
  note_voice_.reset();
  note_staff_.reset();
  note_value_ = note_dots_ = 0;
  actual_notes_ = normal_notes_ = 0;
  normal_type_ = false;
}

// True where the reading's choice keeps a note of this line and measure.
bool ScoreHandlers::chosen(int line) const {
  const NoteChoice& choice = score_.choice;
  if (!choice.chosen) return true;
  if (measure_index_ < choice.first_measure ||
      (choice.last_measure >= 0 && measure_index_ > choice.last_measure)) {
    return false;
  }
  const ScoreLine& of = score_.lines[line];
  for (int i = 0; i < choice.line_count; ++i) {
    const ScoreLine& kept = choice.lines[i];
    if (kept.part == of.part && kept.staff == of.staff &&
        kept.voice == of.voice) {
      return true;
    }
  }
  return false;
}

// Keeps the note where the choice does and the room holds it; a note that
// does not fit marks where the notes kept end.
void ScoreHandlers::keep_note() {
  if (!chosen(note_.line)) return;
  if (score_.note_count == kMostScoreNotes) {
    if (!score_.notes_overflow) score_.kept_until = note_.onset;
    score_.notes_overflow = true;
    return;
  }
  score_.notes[score_.note_count++] = note_;
}

void ScoreHandlers::end_note() {
  if (part_ < 0) return;
  round_to_tuplet();
  // A chord's note without a voice or staff of its own is the chord's.
  int voice = note_voice_.value_or(note_.chord ? chord_voice_ : 1);
  int staff = note_staff_.value_or(note_.chord ? chord_staff_ : 1);
  if (!note_.chord) chord_voice_ = voice, chord_staff_ = staff;
  note_.line = line_of(staff, voice);
  note_.onset = note_.chord ? last_onset_ : position_;
  if (note_.grace) note_.duration = 0;
  if (!note_.chord && !note_.grace) {
    last_onset_ = position_;
    advance(position_, note_.duration);
  }
  if (position_ > measure_end_) measure_end_ = position_;
  if (!note_.rest && !note_.unpitched) score_.lines[note_.line].pitched = true;
  keep_note();
}

// A count of the note, such as its voice or staff; refuses what is none.
int ScoreHandlers::given_count(const char* problem) {
  std::optional<std::int64_t> value = read_any_count(number_text());
  if (!value) refuse(problem);
  return value ? static_cast<int>(*value) : 1;
}

void ScoreHandlers::on_text(Element element) {
  std::string_view text = number_text();
  switch (element) {
    case Element::WorkTitle:
      copy_text(score_.title, kTitleRoom, text_);
      score_.has_work_title = true;
      break;
    case Element::MovementTitle:
      if (!score_.has_work_title) copy_text(score_.title, kTitleRoom, text_);
      break;
    case Element::Field:
      if (field_ >= 0) read_code();
      break;
    case Element::Divisions:
      set_divisions(read_whole_decimal(text, 0, kFinestUnits));
      break;
    case Element::Fifths:
      if (inside(Element::Key) && !score_.has_fifths) read_fifths();
      break;
    case Element::Chromatic:
    case Element::OctaveChange:
      if (inside(Element::Transpose)) read_transpose(element);
      break;
    case Element::Step:
      if (inside(Element::Note)) read_step();
      break;
    case Element::Alter:
      if (inside(Element::Note)) read_alter();
      break;
    case Element::Octave:
      if (inside(Element::Note)) read_octave();
      break;
    case Element::Duration:
      if (inside(Element::Note)) note_.duration = units();
      if (inside(Element::Backup) || inside(Element::Forward)) move_ = units();
      break;
    case Element::Voice:
      if (inside(Element::Note))
        note_voice_ = given_count("a note's voice is not a count");
      break;
    case Element::NoteType:
      for (const TypeValue& type : kNoteTypes) {
        if (type.name == text) {
          note_value_ = type.value;
          break;
        }
      }
      break;
    case Element::ActualNotes:
    case Element::NormalNotes:
      (element == Element::ActualNotes ? actual_notes_ : normal_notes_) =
          read_count(text, 1, kLargestCount).value_or(0);
      break;
    case Element::Staff:
      if (inside(Element::Note))
        note_staff_ = given_count("a note's staff is not a count");
      break;
    case Element::BeatUnit:
      for (const NoteValue& unit : kBeatUnits) {
        if (unit.name == text_) beat_unit_ = unit.quarters;
      }
      break;
    case Element::PerMinute:
      if (inside(Element::Metronome)) read_per_minute();
      break;
    default:
      break;
  }
}

void ScoreHandlers::read_code() {
  const StoredCodeField& field = kStoredCodeFields[field_];
  std::optional<std::int64_t> value =
      read_count(number_text(), field.lowest, field.highest);
  if (!value) {
    refuse("a stored code is not a count that its field can hold");
    return;
  }
  field.code(score_.codes) = static_cast<int>(*value);
  score_.has_code[field_] = true;
}

void ScoreHandlers::read_fifths() {
  std::optional<std::int64_t> value = read_any_count(number_text());
  if (!value) refuse("a key's fifths are not a count of fifths");
  score_.has_fifths = value.has_value();
  score_.fifths = value ? static_cast<int>(*value) : 0;
}

void ScoreHandlers::read_step() {
  std::string_view step = collapsed(number_text());
  if (step.size() != 1 || step[0] < 'A' || step[0] > 'G') {
    refuse("a note's step is not a letter from A to G");
    return;
  }
  note_.step = (step[0] - 'A' + 5) % 7;  // C is 0
}

void ScoreHandlers::read_alter() {
  std::optional<double> value = read_decimal(
      number_text(), -static_cast<double>(kLargestCount), kLargestCount);
  if (!value) refuse("a note's alter is not a number of semitones");
  note_.alter = static_cast<int>(value.value_or(0));
  note_.microtone = note_.alter != value.value_or(0);
}

void ScoreHandlers::read_octave() {
  std::optional<std::int64_t> value =
      read_count(number_text(), 0, kHighestScoreOctave);
  if (!value) refuse("a note's octave is not a number from 0 to 9");
  note_.octave = static_cast<int>(value.value_or(0));
}

// A metronome mark's beats a minute are display text in MusicXML: text
// that is no number gives no tempo.
void ScoreHandlers::read_per_minute() {
  std::optional<double> per_minute =
      read_decimal(number_text(), 0, kLargestLevel);
  if (score_.metronome_tempo != 0 || beat_unit_ <= 0 || !per_minute) return;
  double dotted =
      beat_unit_ * (2 - std::ldexp(1.0, -std::min(beat_dots_, kMostBeatDots)));
  score_.metronome_tempo = *per_minute * dotted;
}

void ScoreHandlers::read_sound(const XML_Char** attributes) {
  const XML_Char* tempo = attribute(attributes, "tempo");
  if (tempo != nullptr) {
    std::optional<double> value = read_decimal(tempo, 0, kLargestLevel);
    if (!value) refuse("a sound's tempo is not a number of quarters a minute");
    if (score_.sound_tempo == 0) score_.sound_tempo = value.value_or(0);
  }
  const XML_Char* dynamics = attribute(attributes, "dynamics");
  if (dynamics != nullptr) {
    std::optional<double> value = read_decimal(dynamics, 0, kLargestLevel);
    if (!value) refuse("a sound's dynamics are not a number");
    if (value) direction_velocity(*value * kDynamicsToVelocity, true);
  }
}

void ScoreHandlers::direction_velocity(double velocity, bool from_sound) {
  if (!inside(Element::Direction)) return add_velocity(velocity);
  (from_sound ? direction_sound_ : direction_mark_) = velocity;
}

// The root must be a partwise score, in no namespace as MusicXML is.
void ScoreHandlers::check_root(std::string_view name,
                               const XML_Char** attributes) {
  if (is(name, "score-timewise")) {
    refuse("the score is timewise; the import reads partwise scores");
  } else if (!is(name, "score-partwise")) {
    refuse("the document is no MusicXML score: its root is not score-partwise");
  } else if (attribute(attributes, "xmlns") != nullptr) {
    refuse("the score's root is in a namespace, which MusicXML's is not");
  }
}

void ScoreHandlers::on_start(std::string_view name,
                             const XML_Char** attributes) {
  const NamedElement* element = element_named(name);
  if (element != nullptr && element->collects) {
    collecting_ = element->element;
    text_size_ = 0;
    text_[0] = '\0';
    text_cut_ = false;
  }
  if (depth_++ == 0) check_root(name, attributes);
  if (inside(Element::Dynamics)) {
    for (const MarkVelocity& mark : kMarks) {
      if (mark.mark == name) direction_velocity(mark.velocity, false);
    }
  }
  if (element == nullptr) return;
  open(element->element);
  start_element(element->element, attributes);
}

bool ScoreHandlers::inside(Element element) const {
  return open_kinds_[static_cast<int>(element)] > 0;
}

void ScoreHandlers::open(Element element) {
  if (open_count_ == kDeepestOpenElements) {
    refuse("the score nests its elements deeper than the import reads");
    return;
  }
  open_[open_count_++] = element;
  ++open_kinds_[static_cast<int>(element)];
}

// A refused document may still end elements that were never opened.
void ScoreHandlers::close(Element element) {
  if (open_count_ > 0 && open_[open_count_ - 1] == element) {
    --open_count_;
    --open_kinds_[static_cast<int>(element)];
  }
}

void ScoreHandlers::start_element(Element element,
                                  const XML_Char** attributes) {
  switch (element) {
    case Element::Field:
      start_field(attribute(attributes, "name"));
      break;
    case Element::Part:
      start_part();
      break;
    case Element::Measure:
      start_measure(attribute(attributes, "number"),
                    attribute(attributes, "implicit"));
      break;
    case Element::Note:
      start_note();
      break;
    case Element::Grace:
      note_.grace = true;
      break;
    case Element::Chord:
      note_.chord = true;
      break;
    case Element::Dot:
      ++note_dots_;
      break;
    case Element::Direction:
      direction_mark_ = direction_sound_ = -1;
      break;
    case Element::NormalType:
      normal_type_ = true;
      break;
    case Element::Rest:
      note_.rest = true;
      break;
    case Element::Unpitched:
      note_.unpitched = true;
      break;
    case Element::Tie:
      start_tie(attribute(attributes, "type"));
      break;
    case Element::Backup:
    case Element::Forward:
      move_ = 0;
      break;
    case Element::Metronome:
      beat_unit_ = 0;
      beat_dots_ = 0;
      break;
    case Element::BeatUnitDot:
      ++beat_dots_;
      break;
    case Element::Transpose:
      chromatic_ = octave_change_ = 0;
      break;
    case Element::Sound:
      read_sound(attributes);
      break;
    default:
      break;
  }
}

void ScoreHandlers::start_field(const XML_Char* name) {
  field_ = -1;
  for (int i = 0; name != nullptr && i < kStoredCodeCount; ++i) {
    if (kStoredCodeFields[i].name == name) field_ = i;
  }
}

void ScoreHandlers::start_part() {
  if (score_.part_count == kMostScoreParts) {
    refuse("the score has more parts than the import can tell apart");
    return;
  }
  part_ = score_.part_count++;
  score_.parts[part_] = ScorePart{};
  divisions_ = 1;
  position_ = measure_end_ = last_onset_ = 0;
  measure_index_ = -1;
}

void ScoreHandlers::start_measure(const XML_Char* number,
                                  const XML_Char* implicit) {
  copy_text(measure_, kMeasureNumberRoom, number != nullptr ? number : "");
  position_ = measure_end_;
  ++measure_index_;
  if (part_ != 0) return;
  if (score_.measure_count == kMostScoreMeasures) {
    refuse("the score has more measures than the import can tell apart");
    return;
  }
  ScoreMeasure& measure = score_.measures[score_.measure_count++];
  copy_text(measure.number, kMeasureNumberRoom, measure_);
  measure.start = measure.end = position_;
  measure.implicit = implicit != nullptr && is(implicit, "yes");
}

void ScoreHandlers::start_tie(const XML_Char* type) {
  if (type != nullptr && is(type, "start")) note_.tie_start = true;
  if (type != nullptr && is(type, "stop")) note_.tie_stop = true;
}

void ScoreHandlers::on_end(std::string_view name) {
  --depth_;
  const NamedElement* element = element_named(name);
  if (element == nullptr) return;
  if (element->collects && collecting_ == element->element) {
    on_text(element->element);
    collecting_ = Element::None;
  }
  close(element->element);
  end_element(element->element);
}

void ScoreHandlers::end_element(Element element) {
  switch (element) {
    case Element::Note:
      end_note();
      break;
    case Element::Backup:
      position_ -= move_;
      if (position_ < 0) refuse("a backup goes back before the score's start");
      break;
    case Element::Forward:
      advance(position_, move_);
      if (position_ > measure_end_) measure_end_ = position_;
      break;
    case Element::Part:
      // Every part that ends has begun, and the first is never refused.
      if (measure_end_ > score_.length) {
        score_.length = measure_end_;
      }
      break;
    case Element::Direction:
      if (direction_sound_ >= 0) {
        add_velocity(direction_sound_);
      } else if (direction_mark_ >= 0) {
        add_velocity(direction_mark_);
      }
      break;
    case Element::Measure:
      if (part_ == 0) {
        score_.measures[score_.measure_count - 1].end = measure_end_;
      }
      break;
    case Element::Transpose:
      if (part_ < 0) break;
      score_.parts[part_].transpose =
          static_cast<int>(chromatic_ + kSemitonesPerOctave * octave_change_);
      break;
    case Element::Field:
      field_ = -1;
      break;
    default:
      break;
  }
}

}  // namespace tonbrel
