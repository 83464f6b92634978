/*
 * These tests hold the import of a MusicXML score into a bank song to its rules, and the arena
 * that the XML parser works in to its own. Small builders put together a score's text, which is
 * read through a callback, read a second time where the plan asks for it, and imported into song 0
 * of an empty bank. The tests then compare the refusal, the warnings, and the song's notes and
 * codes with what is expected. Most of them share one workspace, so the helper that runs an import
 * resets the choice of notes that an earlier import may have left in it.
 */
#include "reader/song_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bank/bank_format.h"
#include "bank/key_signature.h"
#include "bank/part_notes.h"
#include "bank/record_writer.h"
#include "bank/stored_codes.h"
#include "musicxml/score_document.h"
#include "reader/score_reader.h"
#include "reader/xml_arena.h"
#include "tests/support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace tonbrel {
namespace {

// A score's text together with how far it has been handed out. The position only moves forward, so
// each reading needs a Source of its own.
struct Source {
  std::string text;
  std::size_t given = 0;
};

// The reader's source of bytes: it copies the smaller of the room offered and the text left, and
// moves on by that count. Once the text is used up it returns 0, which is how the reader learns of
// the end; the Problem is left as it is, since text in memory cannot fail to be read.
long give(void* context, char* bytes, std::size_t size, Problem&) {
  Source& source = *static_cast<Source*>(context);
  std::size_t count = std::min(size, source.text.size() - source.given);
  std::memcpy(bytes, source.text.data() + source.given, count);
  source.given += count;
  return static_cast<long>(count);
}

// A partwise score of one part whose first measure holds `music`, after
// `attributes` (divisions 1 unless they say otherwise).
std::string score_of(const std::string& music,
                     const std::string& attributes = "<divisions>1</divisions>",
                     const std::string& title = "T") {
  // The measure is numbered 7, so a refusal that lies in the music is expected as "7:" and its
  // words, while one about the score as a whole has nothing before the colon. The music goes in as
  // it is given: a test may close the measure inside it and open another, and the end written here
  // then closes that one.
  return "<score-partwise><work><work-title>" + title +
         "</work-title></work><part id=\"P1\"><measure number=\"7\">"
         "<attributes>" +
         attributes + "</attributes>" + music +
         "</measure></part></score-partwise>";
}

// The pitch is a step letter, then an alteration if there is one, then a single character for the
// octave: "C4" is a plain C, "F14" an F altered by 1 in octave 4, and "C-134" a C altered by -13
// in octave 4. `more` goes ahead of the pitch and takes ties, chord marks, voices and staves.
std::string note(const std::string& pitch, int duration,
                 const std::string& more = "") {
  std::string step = pitch.substr(0, 1);
  std::string octave = pitch.substr(pitch.size() - 1);
  // Whatever stands between the first and the last character is the alteration, and it is not
  // checked here: "C0.54" gives 0.5 and "Csharp4" gives the word sharp, which lets a test write
  // alterations that the reader has to refuse.
  std::string alter = pitch.size() > 2 ? pitch.substr(1, pitch.size() - 2) : "";
  return "<note>" + more + "<pitch><step>" + step + "</step>" +
         (alter.empty() ? "" : "<alter>" + alter + "</alter>") + "<octave>" +
         octave + "</octave></pitch><duration>" + std::to_string(duration) +
         "</duration></note>";
}

// The outcome of one import, with the bank it went into. The bank is always made, and stays the
// empty one when the reading fails.
struct Imported {
  // The measure's number, a colon and the message, or empty when the song was written. A problem
  // that lies in no measure starts with the colon.
  std::string problem;
  std::vector<std::string> warnings;
  std::unique_ptr<SongBank> bank;
  ImportSummary summary;  // what --dry-run prints
};

// The score imported into song 0 of a new bank, in `work`.
Imported import_with(ImportWorkspace& work, const std::string& text,
                     ImportOptions options = {}) {
  Source source{text};
  Imported imported;
  // The workspace may have served an earlier import, whose choice of notes would still stand in
  // the score; the first reading has to start from the default choice.
  work.score.choice = NoteChoice{};
  Problem read = read_score(give, &source, work.score, work.xml);
  NoteChoice choice;
  // The plan is asked for only after a reading without a problem. It is true only where notes did
  // not fit in the score's room and a narrower choice would help, so most of the small scores here
  // are read once.
  if (read.ok() && plan_second_reading(work.score, options, work, choice)) {
    work.score.choice = choice;
    // The first Source is at its end, so the same text is given again from its start through a new
    // one.
    Source again{text};
    read = read_score(give, &again, work.score, work.xml);
  }
  imported.bank = std::make_unique<SongBank>();
  make_empty_bank(*imported.bank);
  // The import requires a score that was read without a problem, so a failed reading ends here
  // with its own message.
  if (!read.ok()) {
    imported.problem = std::string(read.measure) + ":" + std::string(read.text);
    return imported;
  }
  ImportReport report;
  import_song(work.score, options, *imported.bank, 0, work, report);
  if (!report.problem.ok()) {
    imported.problem = std::string(report.problem.measure) + ":" +
                       std::string(report.problem.text);
  }
  for (int i = 0; i < report.warning_count; ++i) {
    imported.warnings.push_back(report.warnings[i]);
  }
  imported.summary = report.summary;
  return imported;
}

// The workspace is static and shared by all calls, so this may not run in two threads at once; the
// test with threads gives each its own workspace through import_with. Sharing one also means that
// each test runs after the leavings of the tests before it.
Imported import_text(const std::string& text, ImportOptions options = {}) {
  static ImportWorkspace workspace;
  return import_with(workspace, text, options);
}

// "key onset+length" for each note of part 1.
std::vector<std::string> notes_of(const SongBank& bank, int part = 0) {
  // The notes are read back with the song's own key bytes, so what is compared is the key that
  // sounds, whether its accidental comes from the key or from the note. Tests about the spelling
  // look at the stored note bits or the key bytes instead.
  SongRecord song(bank, 0);
  auto notes = std::make_unique<PartNotes>();
  find_part_notes(song, part, build_key_signature(song), *notes);
  return note_texts(*notes);
}

// One score goes through the three ways of treating a tempo off the table: `strict` refuses it,
// the default takes the nearest with a warning, and the option takes it without one. The speed in
// the warning is the table's rate over the score's: 188 / 240 is 0.78, and 188 / 480 is 0.39.
TEST(ImportSongTest, TakesTheStepThatDividesEveryOnsetAndDuration) {
  // Quarters and an eighth: the step is an eighth; 120 quarters a minute
  // is 240 eighths, far above the table, so the nearest tempo is asked for.
  std::string music = note("C4", 2) + note("D4", 1) + note("E4", 1);
  ImportOptions strict;
  strict.strict = true;
  Imported refused =
      import_text(score_of(music, "<divisions>2</divisions>"), strict);
  EXPECT_EQ(refused.problem,
            ":the score plays 240 steps a minute; the nearest tempo code, 8, "
            "plays 188 (--nearest-tempo takes it)");
  Imported by_default =
      import_text(score_of(music, "<divisions>2</divisions>"));
  EXPECT_EQ(by_default.problem, "");
  EXPECT_EQ(by_default.warnings,
            (std::vector<std::string>{
                "the score plays 240 steps a minute; the nearest tempo code, "
                "8, plays 188: at 0.78 \u00D7 the written speed"}));
  // Sixteenths at 120 quarters a minute: 480 steps, at 0.39 of the speed.
  std::string sixteenths = note("C4", 1) + note("D4", 1) + note("E4", 2);
  // At 4 divisions the durations 1, 1 and 2 have onsets 0, 1 and 2, and the longest value that
  // divides them all is one division, a sixteenth. At 120 quarters a minute, the tempo of a score
  // that names none, that makes 4 * 120 = 480 steps.
  Imported fast = import_text(score_of(sixteenths, "<divisions>4</divisions>"));
  EXPECT_EQ(notes_of(*fast.bank),
            (std::vector<std::string>{"60 0+1", "62 1+1", "64 2+2"}));
  EXPECT_EQ(fast.warnings,
            (std::vector<std::string>{
                "the score plays 480 steps a minute; the nearest tempo code, "
                "8, plays 188: at 0.39 \u00D7 the written speed"}));
  ImportOptions nearest;
  nearest.nearest_tempo = true;
  Imported taken =
      import_text(score_of(music, "<divisions>2</divisions>"), nearest);
  EXPECT_EQ(taken.problem, "");
  EXPECT_EQ(taken.warnings, std::vector<std::string>{});
  // The option changes only what is said: the bank is the same, byte for byte, as the one written
  // with the warning.
  EXPECT_EQ(std::memcmp(taken.bank->image, by_default.bank->image, kBankSize),
            0);
  // With two divisions a quarter and a step of one division, the quarter at 0 lasts 2 steps and
  // the two eighths follow at 2 and 3.
  EXPECT_EQ(notes_of(*taken.bank),
            (std::vector<std::string>{"60 0+2", "62 2+1", "64 3+1"}));
  EXPECT_EQ(SongRecord(*taken.bank, 0).tempo_code(), 8);
}

// The step found first is a whole note, since both onsets and durations are multiples of 4
// quarters. Halving takes the rate from 15 to 30, 60 and 120, and the step count from 2 to 4, 8
// and 16, far below the 256 that a part holds.
TEST(ImportSongTest, HalvesASlowStepWhileTheSongFits) {
  // Two whole notes at 60 quarters a minute: 15 steps a minute, halved
  // three times to 120 eighths a minute, and 16 steps.
  std::string music = "<direction><sound tempo=\"60\"/></direction>" +
                      note("C4", 4) + note("G4", 4);
  Imported imported = import_text(score_of(music));
  EXPECT_EQ(imported.problem, "");
  EXPECT_EQ(notes_of(*imported.bank),
            (std::vector<std::string>{"60 0+8", "67 8+8"}));
  EXPECT_EQ(SongRecord(*imported.bank, 0).step_count(), 16);
  // 120 steps a minute is nearest to the 126 that code 12 plays.
  EXPECT_EQ(SongRecord(*imported.bank, 0).tempo_code(), 12);
}

// Many of the small scores here give lengths of 2 where a step as long as the note would give 1.
// With onsets 0 and 2 and durations 2, the step found first is a half note, 60 steps a minute;
// halved once it is a quarter at 120, so the notes read 0+2 and 2+2.
TEST(ImportSongTest, MergesTiesAndRefusesChordsAndOverlaps) {
  std::string tied = note("C4", 1, "<tie type=\"start\"/>") +
                     note("C4", 1, "<tie type=\"stop\"/>") + note("E4", 2);
  EXPECT_EQ(notes_of(*import_text(score_of(tied)).bank),
            (std::vector<std::string>{"60 0+2", "64 2+2"}));
  // The second note carries the chord mark, so it starts with the first instead of after it: C4
  // (60) and G4 (67) share onset 0, and E4 follows at 2.
  std::string chord = note("C4", 2) + note("G4", 2, "<chord/>") + note("E4", 2);
  ImportOptions strict;
  strict.strict = true;
  EXPECT_EQ(import_text(score_of(chord), strict).problem,
            "7:a chord is more than a bank part plays (--top-note keeps its "
            "highest note)");
  Imported by_default = import_text(score_of(chord));
  EXPECT_EQ(notes_of(*by_default.bank),
            (std::vector<std::string>{"67 0+2", "64 2+2"}));
  EXPECT_EQ(by_default.warnings,
            (std::vector<std::string>{
                "a chord keeps its top note (--strict refuses chords)"}));
  // `strict` refuses a chord only when nothing asks for its top note. With the option set as well,
  // the song is the same as by default and the warning goes away, since the caller chose the loss.
  ImportOptions top;
  top.top_note = true;
  top.strict = true;
  Imported topped = import_text(score_of(chord), top);
  EXPECT_EQ(notes_of(*topped.bank),
            (std::vector<std::string>{"67 0+2", "64 2+2"}));
  EXPECT_EQ(topped.warnings, std::vector<std::string>{});
  // The backup of 1 puts D4 at quarter 1 while C4 sounds until 2, in the same voice. Unlike a
  // chord this has no default way out, so it is refused without `strict` too.
  std::string overlap =
      note("C4", 2) + "<backup><duration>1</duration></backup>" + note("D4", 2);
  EXPECT_EQ(import_text(score_of(overlap)).problem, "7:a line overlaps itself");
  // A grace note takes no time: it is left out with a warning, and the note after it still starts
  // at 0.
  std::string grace = note("D4", 0, "<grace/>") + note("C4", 2);
  Imported graced = import_text(score_of(grace));
  EXPECT_EQ(notes_of(*graced.bank), (std::vector<std::string>{"60 0+2"}));
  EXPECT_EQ(graced.warnings,
            (std::vector<std::string>{"grace notes are dropped"}));
}

// Chords by default, as real scores write them: each row's part 1 (and
// part 2 where it has one) as notes.
struct ChordCase {
  // The name becomes part of the test's name, so it has to be unique in its suite and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::string music;
  std::vector<std::string> part_1;
  // Empty where the score has one line: part 2 is then expected to hold no note.
  std::vector<std::string> part_2;
};

class ImportChordTest : public testing::TestWithParam<ChordCase> {};

// The problem is asserted first, since after a refusal the bank holds no notes and the comparisons
// would only repeat that failure.
TEST_P(ImportChordTest, KeepsTheTopNoteAndItsTies) {
  Imported imported = import_text(score_of(GetParam().music));
  ASSERT_EQ(imported.problem, "");
  EXPECT_EQ(notes_of(*imported.bank, 0), GetParam().part_1);
  EXPECT_EQ(notes_of(*imported.bank, 1), GetParam().part_2);
}

// Both marks go in through the `more` of note(); for a chord's note they are joined to the chord
// mark, as in "<chord/>" + kTieStart.
const std::string kTieStart = "<tie type=\"start\"/>";
const std::string kTieStop = "<tie type=\"stop\"/>";

// The rows turn on which note of a chord a tie belongs to. In the row of a chord after a tied
// note, C4 runs from 0 to 2 and is tied into a chord of C4 and E4; the top note E4 was not
// sounding, so it is struck at 2, and C4 ends there although its tie would hold it until 4.
INSTANTIATE_TEST_SUITE_P(
    Chords, ImportChordTest,
    testing::Values(
        // A tied whole-note chord is held, not struck again.
        ChordCase{
            "tied_chord",
            note("C4", 4, kTieStart) + note("G4", 4, "<chord/>" + kTieStart) +
                note("C4", 4, kTieStop) + note("G4", 4, "<chord/>" + kTieStop),
            {"67 0+8"},
            {}},
        // The same, its notes from the top down.
        ChordCase{
            "tied_chord_from_the_top",
            note("G4", 4, kTieStart) + note("C4", 4, "<chord/>" + kTieStart) +
                note("G4", 4, kTieStop) + note("C4", 4, "<chord/>" + kTieStop),
            {"67 0+8"},
            {}},
        // Only the top note tied: the top note is held.
        ChordCase{"tie_on_the_top_note_only",
                  note("C4", 4) + note("G4", 4, "<chord/>" + kTieStart) +
                      note("C4", 4) + note("G4", 4, "<chord/>" + kTieStop),
                  {"67 0+8"},
                  {}},
        // A chord whose first note ends a tie starts where the chord does.
        ChordCase{"chord_after_a_tied_note",
                  note("C4", 2, kTieStart) + note("C4", 2, kTieStop) +
                      note("E4", 2, "<chord/>"),
                  {"60 0+2", "64 2+2"},
                  {}},
        // A tie into a chord's lower note leaves its top note struck.
        ChordCase{"tie_into_a_lower_note",
                  note("C4", 2, kTieStart) + note("C4", 2, kTieStop) +
                      note("G4", 2, "<chord/>"),
                  {"60 0+2", "67 2+2"},
                  {}},
        // A chord's note without a voice of its own is in the chord's.
        ChordCase{
            "chord_note_in_the_chords_voice",
            note("E4", 2, "<voice>1</voice>") + note("C4", 2, "<chord/>") +
                "<backup><duration>2</duration></backup>" +
                note("C3", 2, "<voice>2</voice>") + note("G3", 2, "<chord/>"),
            {"64 0+2"},
            {"55 0+2"}}),
    [](const testing::TestParamInfo<ChordCase>& row) {
      return std::string(row.param.name);
    });

TEST(ImportSongTest, TakesTheFirstThreeLinesThatHoldPitchedNotes) {
  // Voice 2 holds only a rest, so voices 1, 3 and 4 are the song's.
  std::string music;
  // Voice v plays C in octave v + 2, so the keys tell which voice became which part: voice 1 is
  // 48, voice 3 is 72 and voice 4 is 84.
  for (int voice = 1; voice <= 4; ++voice) {
    std::string in_voice = "<voice>" + std::to_string(voice) + "</voice>";
    music += voice == 2
                 ? "<note><rest/><duration>2</duration>" + in_voice + "</note>"
                 : note("C" + std::to_string(voice + 2), 2, in_voice);
    // Going back by the length of the voice puts the next one at the measure's start too, so that
    // the four voices lie side by side and not one after the other.
    music += "<backup><duration>2</duration></backup>";
  }
  Imported imported = import_text(score_of(music));
  ASSERT_EQ(imported.problem, "");
  EXPECT_EQ(notes_of(*imported.bank, 0), (std::vector<std::string>{"48 0+2"}));
  EXPECT_EQ(notes_of(*imported.bank, 1), (std::vector<std::string>{"72 0+2"}));
  EXPECT_EQ(notes_of(*imported.bank, 2), (std::vector<std::string>{"84 0+2"}));
  EXPECT_EQ(imported.warnings,
            (std::vector<std::string>{
                "the score has 4 lines and a bank song three parts: the song "
                "leaves out 2: part 1 staff 1 voice 2 (--lines chooses "
                "others)"}));
}

// A partwise score of one part whose measures are numbered by `numbers`
// ("0i" for an implicit one) and each hold `music`.
std::string measures_of(
    const std::vector<std::string>& numbers, const std::string& music,
    const std::string& attributes = "<divisions>2</divisions>") {
  // The attributes stand in the first measure alone, since divisions hold until others are stated.
  // A trailing "i" is taken off the number and turned into the implicit mark, so "0i" is an
  // implicit measure numbered 0.
  std::string text = "<score-partwise><part id=\"P1\">";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    std::string number = numbers[i];
    bool implicit = number.ends_with("i");
    if (implicit) number.pop_back();
    text += "<measure number=\"" + number + "\"" +
            (implicit ? " implicit=\"yes\"" : "") + ">" +
            (i == 0 ? "<attributes>" + attributes + "</attributes>" : "") +
            music + "</measure>";
  }
  return text + "</part></score-partwise>";
}

std::vector<std::string> numbered(int first, int last) {
  std::vector<std::string> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(std::to_string(n));
  return numbers;
}

// Eight eighths a measure: 8 steps of an eighth.
const std::string kEighths = [] {
  std::string music;
  for (const char* pitch : {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"}) {
    music += note(pitch, 1);
  }
  return music;
}();

std::string times(const std::string& music, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += music;
  return all;
}

// One run of the import with the measures it is asked for. A row that expects a problem leaves the
// last two fields at 0 and empty, and they are not looked at.
struct MeasureCase {
  const char* name;
  std::string score;
  ImportOptions options;
  std::string problem;
  std::vector<std::string> warnings;
  int step_count;
  std::string first_note;  // of part 1
};

// The options of --measures. The numbers are copied as text, cut to the room with the closing zero
// kept, since a measure's number need not be a numeral. The nearest tempo is asked for because the
// eighths play 240 steps a minute, which would otherwise add a warning or, with `strict`, a
// refusal of another kind.
ImportOptions measures_option(const char* first, const char* last,
                              bool strict = false) {
  ImportOptions options;
  std::snprintf(options.first_measure, sizeof(options.first_measure), "%s",
                first);
  std::snprintf(options.last_measure, sizeof(options.last_measure), "%s", last);
  options.strict = strict;
  options.nearest_tempo = true;
  return options;
}

// The measures are left to the import, while the tempo is settled as in measures_option, so that
// the only warnings a row sees are about its measures and lines.
ImportOptions nearest_only(bool strict = false) {
  ImportOptions options;
  options.nearest_tempo = true;
  options.strict = strict;
  return options;
}

class ImportMeasuresTest : public testing::TestWithParam<MeasureCase> {};

TEST_P(ImportMeasuresTest, HoldsTheMeasuresThatFitOrAreChosen) {
  const MeasureCase& c = GetParam();
  Imported imported = import_text(c.score, c.options);
  EXPECT_EQ(imported.problem, c.problem);
  EXPECT_EQ(imported.warnings, c.warnings);
  // A refused import leaves the empty bank, and front() of a song with no notes would have no
  // element to give.
  if (!c.problem.empty()) return;
  EXPECT_EQ(SongRecord(*imported.bank, 0).step_count(), c.step_count);
  EXPECT_EQ(notes_of(*imported.bank).front(), c.first_note);
}

// At 8 steps a measure, 40 measures need 320 steps: 32 of them fill the 256 of a part, the first
// step past it is beat 1 of measure 33, and 320 steps take 2 songs. Measures 33 to 40 are 8 * 8 =
// 64 steps. In the row of one measure each holds 24 * 8 = 192 steps, so a second would reach 384.
// In the row with the tie, C4 of 1 quarter and E4 of 3 make 4 steps of a quarter.
INSTANTIATE_TEST_SUITE_P(
    Measures, ImportMeasuresTest,
    testing::Values(
        // 40 measures of 8 eighths: the first 32 fill 256 steps.
        MeasureCase{"first_that_fit",
                    measures_of(numbered(1, 40), kEighths),
                    nearest_only(),
                    "",
                    {"the song holds measures 1\u201332 of 40"},
                    256,
                    "60 0+1"},
        MeasureCase{"strict_refuses",
                    measures_of(numbered(1, 40), kEighths),
                    nearest_only(true),
                    ":the score needs 320 steps of 1/2 quarter; a bank part "
                    "holds 256, which end in measure 33, beat 1 (the score "
                    "would fill 2 songs at that step)",
                    {},
                    0,
                    ""},
        MeasureCase{"chosen",
                    measures_of(numbered(1, 40), kEighths),
                    measures_option("33", "40"),
                    "",
                    {},
                    64,
                    "60 0+1"},
        // A pickup before the first measure chosen belongs to it.
        MeasureCase{"pickup",
                    measures_of({"0i", "1", "2"}, kEighths),
                    measures_option("1", "1"),
                    "",
                    {},
                    16,
                    "60 0+1"},
        // A note tied from the measure before the first chosen: its end
        // begins the song.
        MeasureCase{"tie_from_before",
                    "<score-partwise><part id=\"P1\"><measure number=\"1\">"
                    "<attributes><divisions>2</divisions></attributes>" +
                        note("C4", 8, kTieStart) +
                        "</measure><measure number=\"2\">" +
                        note("C4", 2, kTieStop) + note("E4", 6) +
                        "</measure></part></score-partwise>",
                    measures_option("2", "2"),
                    "",
                    {},
                    4,
                    "60 0+1"},
        // Only the first measure fits: it is named alone.
        MeasureCase{"one_measure",
                    measures_of(numbered(1, 3), times(kEighths, 24)),
                    nearest_only(),
                    "",
                    {"the song holds measure 1 of 3"},
                    192,
                    "60 0+1"},
        MeasureCase{"missing",
                    measures_of(numbered(1, 4), kEighths),
                    measures_option("2", "5"),
                    ":the score has no measure 5",
                    {},
                    0,
                    ""},
        MeasureCase{"twice",
                    measures_of({"1", "2", "2", "3"}, kEighths),
                    measures_option("2", "3"),
                    ":the score has more than one measure 2",
                    {},
                    0,
                    ""},
        MeasureCase{"backwards",
                    measures_of(numbered(1, 4), kEighths),
                    measures_option("3", "2"),
                    ":measure 3 comes after measure 2",
                    {},
                    0,
                    ""},
        // Two measures of notes and two of a forward only: the song ends
        // with the second.
        MeasureCase{"trailing_silence",
                    "<score-partwise><part id=\"P1\"><measure number=\"1\">"
                    "<attributes><divisions>2</divisions></attributes>" +
                        kEighths + "</measure><measure number=\"2\">" +
                        kEighths +
                        "</measure><measure number=\"3\"><forward><duration>8"
                        "</duration></forward></measure><measure "
                        "number=\"4\"><note><rest/><duration>8</duration>"
                        "</note></measure></part></score-partwise>",
                    nearest_only(),
                    "",
                    {},
                    16,
                    "60 0+1"}),
    [](const testing::TestParamInfo<MeasureCase>& row) {
      return std::string(row.param.name);
    });

// A sixteenth of a triplet at 1024 divisions, as notation programs round
// it: `duration` of 1024 a quarter.
std::string triplet_sixteenth(const std::string& pitch, int duration) {
  return note(pitch, duration,
              "<type>16th</type><time-modification><actual-notes>3</"
              "actual-notes><normal-notes>2</normal-notes></"
              "time-modification>");
}

// A sixteenth of a triplet is 1024 / 4 * 2 / 3 = 170.67 divisions, which the score can only write
// as 171 or 170. Taken as written, the three would force a step of one division; read as exact
// sixths of a quarter they allow a step of 1/6 quarter.
TEST(ImportSongTest, ReadsARoundedTupletAsItsExactValue) {
  ImportOptions nearest;
  nearest.nearest_tempo = true;
  std::string rounded = triplet_sixteenth("C4", 171) +
                        triplet_sixteenth("D4", 171) +
                        triplet_sixteenth("E4", 170) + note("F4", 512);
  Imported imported =
      import_text(score_of(rounded, "<divisions>1024</divisions>"), nearest);
  ASSERT_EQ(imported.problem, "");
  // The three notes take a step each, and F4, 512 divisions or half a quarter, takes three.
  EXPECT_EQ(notes_of(*imported.bank),
            (std::vector<std::string>{"60 0+1", "62 1+1", "64 2+1", "65 3+3"}));
  EXPECT_EQ(imported.warnings,
            (std::vector<std::string>{
                "durations in tuplets are read as their exact values"}));
  // Off by more than 1/64 quarter: taken as written, in 1024ths.
  std::string off = triplet_sixteenth("C4", 200) + note("D4", 824);
  Imported as_written =
      import_text(score_of(off, "<divisions>1024</divisions>"), nearest);
  EXPECT_EQ(as_written.warnings, std::vector<std::string>{});
  EXPECT_EQ(as_written.problem, "");
  EXPECT_EQ(notes_of(*as_written.bank),
            (std::vector<std::string>{"60 0+25", "62 25+103"}));  // 1/128s
  // A tuplet whose value the rule cannot tell, or which it would need
  // units too fine for, is taken as written too.
  const std::string ratio =
      "<actual-notes>3</actual-notes><normal-notes>2</normal-notes>";
  struct Case {
    std::string divisions;
    int duration;
    std::string marks;
  };
  // Each row keeps one thing from the rule. Among them are a normal type of its own, no note type
  // at all, five dots, and a count of 257 on either side of the ratio. In the last row a quarter
  // has 2^23 divisions, so the exact note is 1398101.33 of them, and thirds would need 3 * 2^23
  // units a quarter, past the 2^24 that a score's divisions may reach.
  const Case cases[] = {
      {"1024", 171,
       "<type>16th</type><time-modification>" + ratio +
           "<normal-type>16th</normal-type></time-modification>"},
      {"1024", 171, "<time-modification>" + ratio + "</time-modification>"},
      {"1024", 171,
       "<type>16th</type><dot/><dot/><dot/><dot/><dot/><time-modification>" +
           ratio + "</time-modification>"},
      {"1024", 171,
       "<type>16th</type><time-modification><actual-notes>257</actual-notes>"
       "<normal-notes>2</normal-notes></time-modification>"},
      {"1024", 171,
       "<type>16th</type><time-modification><actual-notes>3</actual-notes>"
       "<normal-notes>257</normal-notes></time-modification>"},
      {"1", 65,
       "<type>breve</type><time-modification>" + ratio +
           "</time-modification>"},
      {"8388608", 1398101,
       "<type>16th</type><time-modification>" + ratio + "</time-modification>"},
  };
  for (const Case& c : cases) {
    Imported taken =
        import_text(score_of(note("C4", c.duration, c.marks),
                             "<divisions>" + c.divisions + "</divisions>"),
                    nearest);
    EXPECT_EQ(taken.problem, "") << c.marks;
    // No warning is the sign that the duration was taken as written, since reading one as its
    // exact value is said in a warning.
    EXPECT_EQ(taken.warnings, std::vector<std::string>{}) << c.marks;
  }
}

// The demo's song 1 (Twinkle: code 12, volumes 1, 2 and 3) as
// tonbrel-musicxml writes it, with `from` replaced by `to` where given.
std::string our_twinkle(const std::string& from = "",
                        const std::string& to = "") {
  // The score is written afresh from the demo bank at each call, so these tests go through both
  // the writer and the import. A `from` that the writer's text does not hold replaces nothing, and
  // the test then runs on the unchanged score: a change to the writer's wording has to be followed
  // in the callers.
  std::string bank = read_source_file("examples/demo.bank");
  auto demo = std::make_unique<SongBank>();
  std::memcpy(demo->image, bank.data(), kBankSize);
  auto text = std::make_unique<DocumentText>();
  build_score_document(SongRecord(*demo, 1), *text);
  std::string score(text->bytes());
  // Each occurrence is replaced, not only the first, so "126" changes the tempo of both the sound
  // and the metronome. The search goes on behind the text just put in, which keeps it from finding
  // `from` again inside `to`. An empty `from` skips the loop.
  for (std::size_t at = from.empty() ? std::string::npos : score.find(from);
       at != std::string::npos; at = score.find(from, at + to.size())) {
    score.replace(at, from.size(), to);
  }
  return score;
}

// Our score at one step a quarter, each half note made five whole notes
// long: with --strict nothing is cut, and the first note that ends past a
// part's last step is refused in its measure (part 2's in measure 7, which
// ends on step 260; none of part 1 does).
TEST(ImportSongTest, RefusesOurScoresNoteThatEndsPastAPartsSteps) {
  ImportOptions strict;
  strict.strict = true;
  std::string longer =
      our_twinkle("<duration>2</duration>", "<duration>20</duration>");
  EXPECT_EQ(import_text(longer, strict).problem,
            "7:a note ends after step 256; a bank part holds 256");
}

// Our score with the half note that ends part 1 (on step 46, in measure
// 12) made longer, and the song with it: a note that ends on a part's last
// step is written; one that ends a step later is refused.
TEST(ImportSongTest, KeepsOurScoresNoteThatEndsOnAPartsLastStep) {
  ImportOptions strict;
  strict.strict = true;
  // The note starts on step 46: with 210 steps it ends at 256, the last that a part holds, and
  // with 211 at 257.
  for (auto [duration, problem] :
       {std::pair{210, ""},
        {211, "12:a note ends after step 256; a bank part holds 256"}}) {
    std::string score = our_twinkle();
    std::string half = "<duration>2</duration>";
    // The search starts at the first measure 12 in the text, which is part 1's since a partwise
    // score writes its parts one after the other; the half note found from there is the one that
    // ends part 1.
    std::size_t at = score.find(half, score.find("<measure number=\"12\">"));
    score.replace(at, half.size(),
                  "<duration>" + std::to_string(duration) + "</duration>");
    EXPECT_EQ(import_text(score, strict).problem, problem) << duration;
  }
}

// Our score of 48 steps in 12 measures of 4/4, once said to hold 50 steps
// (a song whose last measure the score fills with rests), and once with
// the note that ends part 1 two steps longer, as someone might lengthen it.
TEST(ImportSongTest, KeepsOurStepCountUnlessTheNotesGoOnPastIt) {
  // The notes end by step 48, so a stored count of 50 contradicts nothing: it is kept, with the
  // two empty steps at the end, and no warning is given.
  Imported padded = import_text(
      our_twinkle("tonbrel-step-count\">48<", "tonbrel-step-count\">50<"));
  ASSERT_EQ(padded.problem, "");
  EXPECT_EQ(SongRecord(*padded.bank, 0).step_count(), 50);
  EXPECT_EQ(padded.summary.step_count, 50);
  EXPECT_EQ(padded.warnings, std::vector<std::string>{});

  std::string score = our_twinkle();
  std::string half = "<duration>2</duration>";
  std::size_t at = score.find(half, score.find("<measure number=\"12\">"));
  // From step 46 a length of 4 reaches step 50, past the stored 48. The count then follows the
  // notes, and the warning names both numbers.
  score.replace(at, half.size(), "<duration>4</duration>");
  Imported longer = import_text(score);
  ASSERT_EQ(longer.problem, "");
  EXPECT_EQ(SongRecord(*longer.bank, 0).step_count(), 50);
  EXPECT_EQ(longer.summary.step_count, 50);
  EXPECT_EQ(notes_of(*longer.bank).back(), "67 46+4");
  EXPECT_EQ(longer.warnings,
            std::vector<std::string>{
                "the score's notes go on past its tonbrel-step-count, 48, "
                "which is dropped for 50"});
}

TEST(ImportSongTest, KeepsOurCodesUnlessTheScoreChangedWhatTheySay) {
  Imported same = import_text(our_twinkle());
  ASSERT_EQ(same.problem, "");
  EXPECT_EQ(same.warnings, std::vector<std::string>{});
  StoredCodes codes = stored_codes(SongRecord(*same.bank, 0));
  EXPECT_EQ(codes.tempo_code, 12);
  EXPECT_EQ(codes.volume_codes[0], 1);
  EXPECT_EQ(codes.volume_codes[2], 3);

  // Both places that state the tempo change together. At one step a quarter the score now plays
  // 100 steps a minute, for which code 12 is no longer the nearest, so the stored code gives way
  // to 16.
  Imported slower = import_text(our_twinkle("126", "100"));
  EXPECT_EQ(stored_codes(SongRecord(*slower.bank, 0)).tempo_code, 16);
  EXPECT_EQ(slower.warnings,
            (std::vector<std::string>{
                "the score plays 100 quarters a minute, not the 126 of its "
                "tonbrel-tempo-code 12, which is dropped for code 16"}));
  // 130 is nearest to 126 still: the code stays, and nothing is said.
  Imported near = import_text(our_twinkle("126", "130"));
  EXPECT_EQ(stored_codes(SongRecord(*near.bank, 0)).tempo_code, 12);
  EXPECT_EQ(near.warnings, std::vector<std::string>{});

  // Part 1 made soft, mark and sound: its code follows; the others stay.
  Imported softer = import_text(our_twinkle("<f/>", "<p/>"));
  // The dynamics are percent of velocity 90: 111.11 is velocity 100, which stands for code 1, and
  // 66.67 is velocity 60, which stands for code 3.
  std::string soft_score = our_twinkle("111.11", "66.67");
  Imported soft = import_text(soft_score);
  codes = stored_codes(SongRecord(*soft.bank, 0));
  EXPECT_EQ(codes.volume_codes[0], 3);
  EXPECT_EQ(codes.volume_codes[1], 2);
  EXPECT_EQ(soft.warnings,
            (std::vector<std::string>{
                "part 1's dynamics are not those of its "
                "tonbrel-volume-code-1, 1, which is dropped for code 3"}));
  // A direction's mark and sound are one dynamics, the sound's.
  EXPECT_EQ(stored_codes(SongRecord(*softer.bank, 0)).volume_codes[0], 1);
  EXPECT_EQ(softer.warnings, std::vector<std::string>{});
  // Dynamics a little off, but nearest their code still: nothing is said.
  Imported near_loud = import_text(our_twinkle("111.11", "105"));
  EXPECT_EQ(stored_codes(SongRecord(*near_loud.bank, 0)).volume_codes[0], 1);
  EXPECT_EQ(near_loud.warnings, std::vector<std::string>{});
  // The metronome alone says the tempo; with no tempo at all, the code
  // holds; a sound's tempo wins over a metronome's.
  const std::string kMetronome = "<per-minute>126</per-minute>";
  // Takes the sound's tempo out and puts `per_minute` in place of the metronome's number, so that
  // either source can be tried alone or both left out. The metronome's text has to be in the
  // score: std::string::replace throws when the search before it finds nothing.
  auto without_sound = [&](const std::string& per_minute) {
    std::string score = our_twinkle("<sound tempo=\"126\"/>", "");
    return score.replace(score.find(kMetronome), kMetronome.size(), per_minute);
  };
  Imported by_metronome =
      import_text(without_sound("<per-minute>100</per-minute>"));
  EXPECT_EQ(stored_codes(SongRecord(*by_metronome.bank, 0)).tempo_code, 16);
  Imported no_tempo = import_text(without_sound(""));
  EXPECT_EQ(stored_codes(SongRecord(*no_tempo.bank, 0)).tempo_code, 12);
  EXPECT_EQ(no_tempo.warnings, std::vector<std::string>{});
  // The metronome says 60 and the sound still 126; the stored code 12 agrees with the sound, so it
  // stays.
  Imported by_sound =
      import_text(our_twinkle("<per-minute>126", "<per-minute>60"));
  EXPECT_EQ(stored_codes(SongRecord(*by_sound.bank, 0)).tempo_code, 12);
}

// `measures` measures of 8 eighths in each of `voices` voices: more notes
// than the reader's room holds once there are enough of them.
std::string many_notes(int voices, int measures) {
  // Gives voices * measures * 8 notes: 5 voices over 250 measures are 10000, past the 8192 that
  // the reader's room holds. The backup of 8 divisions starts the next voice at the beginning of
  // the same measure.
  std::string music;
  for (int voice = 1; voice <= voices; ++voice) {
    std::string in_voice = "<voice>" + std::to_string(voice) + "</voice>";
    for (int i = 0; i < 8; ++i) music += note("C4", 1, in_voice);
    music += "<backup><duration>8</duration></backup>";
  }
  return measures_of(numbered(1, measures), music);
}

TEST(ImportSongTest, KeepsOnlyTheNotesOfTheLinesAndMeasuresThatItTakes) {
  // 5 voices of 2000 notes: the first three are read again alone.
  Imported lines = import_text(many_notes(5, 250), nearest_only());
  ASSERT_EQ(lines.problem, "");
  EXPECT_EQ(lines.warnings,
            (std::vector<std::string>{
                "the score has 5 lines and a bank song three parts: the song "
                "leaves out 4: part 1 staff 1 voice 4, 5: part 1 staff 1 "
                "voice 5 (--lines chooses others)",
                "the song holds measures 1\u201332 of 250"}));
  EXPECT_EQ(SongRecord(*lines.bank, 0).step_count(), 256);
  EXPECT_EQ(notes_of(*lines.bank, 2).size(), 256u);
  // One voice of 9600 notes: the first 8192 are kept, and the measures
  // that they hold are cut to fit.
  Imported long_line = import_text(many_notes(1, 1200), nearest_only());
  ASSERT_EQ(long_line.problem, "");
  EXPECT_EQ(
      long_line.warnings,
      (std::vector<std::string>{"the song holds measures 1\u201332 of 1200"}));
  EXPECT_EQ(SongRecord(*long_line.bank, 0).step_count(), 256);
  // --strict and --measures do not cut: what does not fit is refused.
  EXPECT_EQ(import_text(many_notes(1, 1200), nearest_only(true)).problem,
            ":the song's lines hold more than 8192 notes in its measures, "
            "more than a bank song could hold");
  // With 40 notes a measure, measure 201 starts after 8000 notes and measure 232 ends at note
  // 9280, so the first reading runs out of room inside the measures asked for. The second keeps
  // only these, and 32 * 8 steps fill the part.
  Imported chosen =
      import_text(many_notes(5, 250), measures_option("201", "232"));
  ASSERT_EQ(chosen.problem, "");
  EXPECT_EQ(SongRecord(*chosen.bank, 0).step_count(), 256);
  // The plan of the second reading refuses what the first could not hold.
  ImportOptions fifth = nearest_only();
  fifth.lines[0] = 5;
  fifth.line_count = 1;
  EXPECT_EQ(import_text(many_notes(1, 1200), fifth).problem,
            ":the score has no line 5, only 1 to 1");
  EXPECT_EQ(
      import_text(many_notes(1, 1200), measures_option("9999", "9999")).problem,
      ":the score has no measure 9999");
}

TEST(ImportSongTest, RefusesALineThatIsNotThereAndAnUnpitchedNote) {
  ImportOptions fifth;
  fifth.lines[0] = 5;
  fifth.line_count = 1;
  EXPECT_EQ(import_text(score_of(note("C4", 2)), fifth).problem,
            ":the score has no line 5, only 1 to 1");
  std::string drum =
      "<note><unpitched><display-step>C</display-step><display-octave>4</"
      "display-octave></unpitched><duration>2</duration></note>";
  // The refusal holds without `strict` too: no key can be worked out for the note, and it is not
  // passed over like a rest.
  EXPECT_EQ(import_text(score_of(drum)).problem,
            "7:an unpitched note has no pitch");
}

// The voices stand in the text as 2 and then 1, but the score's order goes by the voice's number:
// voice 1, C4, becomes part 1 and voice 2, C5, becomes part 2.
TEST(ImportSongTest, PutsVoicesInScoreOrderAndRefusesAFourth) {
  std::string voices = note("C5", 2, "<voice>2</voice>") +
                       "<backup><duration>2</duration></backup>" +
                       note("C4", 2, "<voice>1</voice>");
  Imported imported = import_text(score_of(voices));
  EXPECT_EQ(notes_of(*imported.bank, 0), (std::vector<std::string>{"60 0+2"}));
  EXPECT_EQ(notes_of(*imported.bank, 1), (std::vector<std::string>{"72 0+2"}));
  std::string four;
  for (int voice = 1; voice <= 4; ++voice) {
    four += note("C4", 2, "<voice>" + std::to_string(voice) + "</voice>") +
            "<backup><duration>2</duration></backup>";
  }
  ImportOptions strict;
  strict.strict = true;
  // The refusal numbers each line as --lines expects it, from 1 in score order, so that the reader
  // can choose from the message alone.
  EXPECT_EQ(import_text(score_of(four), strict).problem,
            ":the score has 4 lines and a bank song three parts; choose them "
            "with --lines (1: part 1 staff 1 voice 1, 2: part 1 staff 1 voice "
            "2, 3: part 1 staff 1 voice 3, 4: part 1 staff 1 voice 4)");
  Imported first_three = import_text(score_of(four));
  EXPECT_EQ(first_three.problem, "");
  EXPECT_EQ(first_three.warnings,
            (std::vector<std::string>{
                "the score has 4 lines and a bank song three parts: the song "
                "leaves out 4: part 1 staff 1 voice 4 (--lines chooses "
                "others)"}));
  // Naming one line is a choice made, so the count of four is no longer a reason to refuse or to
  // warn.
  ImportOptions lines;
  lines.lines[0] = 4;
  lines.line_count = 1;
  EXPECT_EQ(import_text(score_of(four), lines).problem, "");
}

TEST(ImportSongTest, StoresSoundingPitchesAndRespellsDoubleAccidentals) {
  // A B-flat instrument: written D sounds C.
  std::string transposed = note("D4", 2);
  // The bank holds what sounds: written D4 is key 62, and the transposition of -2 makes it 60.
  Imported imported =
      import_text(score_of(transposed,
                           "<divisions>1</divisions><transpose><chromatic>-2</"
                           "chromatic></transpose>"));
  EXPECT_EQ(notes_of(*imported.bank), (std::vector<std::string>{"60 0+2"}));
  std::string double_sharp = note("C24", 2);  // C double sharp: D
  Imported respelled = import_text(score_of(double_sharp));
  EXPECT_EQ(notes_of(*respelled.bank), (std::vector<std::string>{"62 0+2"}));
  EXPECT_EQ(respelled.warnings,
            (std::vector<std::string>{"a double sharp or flat is respelled"}));
  EXPECT_EQ(import_text(score_of(note("C9", 2))).problem,
            "7:a note is in octave 9; a bank's notes are in octaves 1 to 8");
  // A chord's every note, not only its first, is a bank's note or refused.
  EXPECT_EQ(
      import_text(score_of(note("C4", 2) + note("C9", 2, "<chord/>"))).problem,
      "7:a note is in octave 9; a bank's notes are in octaves 1 to 8");
  // The alteration is 0.5, a quarter tone, which lies between two keys.
  EXPECT_EQ(import_text(score_of(note("C0.54", 2))).problem,
            "7:a microtone is not a bank's note");
}

// A note whose pitch holds `octave` as its octave's text.
std::string note_in_octave(const std::string& octave) {
  // note() takes the octave from one character, so octaves of more characters need this builder.
  return "<note><pitch><step>C</step><octave>" + octave +
         "</octave></pitch><duration>2</duration></note>";
}

TEST(ImportSongTest, RefusesPitchNumbersThatNoNoteCanHave) {
  struct Case {
    std::string music;
    std::string attributes;
    std::string problem;
  };
  const std::string divisions = "<divisions>1</divisions>";
  // Each value is a refusal, not a number cut to fit. Several would look harmless after a cut to
  // 32 bits: 4294967300 is 2^32 + 4 and would be octave 4, 4294967296 would be 0 octaves and
  // 4294967297 one fifth. In the row with -100 octaves, C4 less a semitone is B3, and 3 - 100
  // gives the octave -97 of the message.
  const Case cases[] = {
      {note("C1e884", 2), divisions,
       "7:a note's alter is not a number of semitones"},
      {note("C134", 2), divisions,
       "7:a note is altered by more than an octave"},
      {note("C-134", 2), divisions,
       "7:a note is altered by more than an octave"},
      {note("Cinf4", 2), divisions,
       "7:a note's alter is not a number of semitones"},
      {note("Cnan4", 2), divisions,
       "7:a note's alter is not a number of semitones"},
      {note("Csharp4", 2), divisions,
       "7:a note's alter is not a number of semitones"},
      {note_in_octave("4294967300"), divisions,
       "7:a note's octave is not a number from 0 to 9"},
      {note_in_octave("10"), divisions,
       "7:a note's octave is not a number from 0 to 9"},
      {note_in_octave("four"), divisions,
       "7:a note's octave is not a number from 0 to 9"},
      {note("C4", 2),
       divisions + "<transpose><chromatic>0.5</chromatic></transpose>",
       "7:a transposition is not a count of semitones and octaves"},
      {note("C4", 2),
       divisions + "<transpose><chromatic>0</chromatic><octave-change>"
                   "4294967296</octave-change></transpose>",
       "7:a transposition is not a count of semitones and octaves"},
      {note("C4", 2),
       divisions + "<transpose><chromatic>-1</chromatic><octave-change>-100"
                   "</octave-change></transpose>",
       "7:a note is in octave -97; a bank's notes are in octaves 1 to 8"},
      {note("C4", 2), divisions + "<key><fifths>4294967297</fifths></key>",
       "7:a key's fifths are not a count of fifths"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import_text(score_of(c.music, c.attributes)).problem, c.problem)
        << c.music << c.attributes;
  }
}

// The second attributes state the same transposition again. It replaces the first and is not added
// to it: E4, key 64, sounds 62, where adding both would give 60.
TEST(ImportSongTest, TakesARestatedTranspositionOnce) {
  const std::string b_flat = "<transpose><chromatic>-2</chromatic></transpose>";
  std::string restated =
      note("D4", 2) + "<attributes>" + b_flat + "</attributes>" + note("E4", 2);
  Imported imported =
      import_text(score_of(restated, "<divisions>1</divisions>" + b_flat));
  EXPECT_EQ(notes_of(*imported.bank),
            (std::vector<std::string>{"60 0+2", "62 2+2"}));
}

TEST(ImportSongTest, TakesTheKeyWhereItsRuleSpellsEveryNote) {
  std::string in_g = note("F14", 2) + note("G4", 2);
  Imported g = import_text(
      score_of(in_g, "<divisions>1</divisions><key><fifths>1</fifths></key>"));
  EXPECT_EQ(key_signature_fifths(SongRecord(*g.bank, 0).sharp_bits(),
                                 SongRecord(*g.bank, 0).flat_bits()),
            1);
  EXPECT_EQ(SongRecord(*g.bank, 0).step(0, 0).note,
            0x64);  // fa, the key's sharp
  // A natural fa under G: the key's rule cannot show it, so no key bytes.
  std::string natural = note("F4", 2) + note("F14", 2);
  // One note that the key cannot spell is enough to drop the key for the whole song. F4 and F
  // sharp then carry their own accidentals and still sound 65 and 66.
  Imported none = import_text(score_of(
      natural, "<divisions>1</divisions><key><fifths>1</fifths></key>"));
  EXPECT_EQ(SongRecord(*none.bank, 0).sharp_bits(), 0);
  EXPECT_EQ(notes_of(*none.bank),
            (std::vector<std::string>{"65 0+2", "66 2+2"}));
}

// A refusal about the document as a whole comes with no measure before its colon; the divisions
// are read inside measure 7, and so that refusal names it.
TEST(ImportSongTest, RefusesWhatIsNoScoreAndWhatDeclaresEntities) {
  EXPECT_EQ(import_text("<a/>").problem,
            ":the document is no MusicXML score: its root is not "
            "score-partwise");
  EXPECT_EQ(import_text("<score-partwise/>").problem, ":the score has no part");
  EXPECT_EQ(import_text("<score-timewise/>").problem,
            ":the score is timewise; the import reads partwise scores");
  EXPECT_EQ(import_text("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>").problem,
            ":the score declares entities, which a score has no need of");
  EXPECT_EQ(
      import_text(score_of(note("C4", 2), "<divisions>0</divisions>")).problem,
      "7:the score's divisions are not a count of 1 or more");
}

std::string forward(const std::string& duration) {
  // The duration is text, so that a test can write numbers that no int holds.
  return "<forward><duration>" + duration + "</duration></forward>";
}

std::string repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

TEST(ImportSongTest, RefusesTimesPastAnySongBeforeTheyCanWrap) {
  const std::string divisions = "<divisions>1</divisions>";
  // 2^24 is the longest duration that is taken alone, so rows built from it test the sum of the
  // durations and not the check of a single one.
  const std::string longest = std::to_string(std::int64_t{1} << 24);
  struct Case {
    std::string music;
    std::string attributes;
    std::string problem;
  };
  // There are two guards, told apart by their messages: one on a single duration and one on the
  // position that the durations add up to. 4294967095 fails alone, while 256 forwards of 2^24 pass
  // one by one and add up to 2^32. The row of notes adds 2^18 notes of 2^23 quarters, which makes
  // 2^41.
  const Case cases[] = {
      // A note at quarter 2^32 - 201 and 301 steps after it.
      {forward("4294967095") + repeated(note("C4", 1), 301), divisions,
       "7:a duration is not a whole number of divisions within any song"},
      // A note at quarter 2^32 + 5, reached in steps of 2^24 quarters.
      {repeated(forward(longest), 256) + forward("5") + note("C4", 1),
       divisions, "7:the score is longer than any song"},
      // 2^24 divisions, then 1: a forward of 2^24 quarters is 2^48 units.
      {"<attributes><divisions>1</divisions></attributes>" + forward(longest) +
           forward(longest),
       "<divisions>16777216</divisions>",
       "7:the score is longer than any song"},
      // 2^41 quarters of notes.
      {repeated(note("C4", 1 << 23), 1 << 18), divisions,
       "7:the score is longer than any song"},
      {note("C4", 1), "<divisions>2.5</divisions>",
       "7:the score's divisions are not a count of 1 or more"},
      {note("C4", 1), "<divisions>16777217</divisions>",
       "7:the score's divisions are not a count of 1 or more"},
      {"<note><pitch><step>C</step><octave>4</octave></pitch>"
       "<duration>1.5</duration></note>",
       divisions,
       "7:a duration is not a whole number of divisions within any song"},
  };
  for (const Case& c : cases) {
    // The row of 2^18 notes runs to some 23 million characters, so a failure shows only the start
    // of its music.
    EXPECT_EQ(import_text(score_of(c.music, c.attributes)).problem, c.problem)
        << c.music.substr(0, 200) << c.attributes;
  }
}

// Spaces around a number are passed over, and 8.0 counts as whole. At 4 divisions C4 lasts 8 / 4 =
// 2 quarters and D4 one. Both lie in one line although only the first names voice 1, so a note
// that names no voice belongs to voice 1.
TEST(ImportSongTest, ReadsNumbersInsideSpacesAndWholeDecimals) {
  std::string music =
      "<note><pitch><step>C</step><octave> 4 </octave></pitch>"
      "<duration> 8.0 </duration><voice> 1 </voice></note>" +
      note("D4", 4);
  Imported imported =
      import_text(score_of(music, "<divisions> 4 </divisions>"));
  EXPECT_EQ(imported.problem, "");
  EXPECT_EQ(notes_of(*imported.bank),
            (std::vector<std::string>{"60 0+2", "62 2+1"}));
}

TEST(ImportSongTest, RefusesNumbersThatTheRuleDoesNotRead) {
  const std::string divisions = "<divisions>1</divisions>";
  struct Case {
    std::string music;
    std::string problem;
  };
  // The tempo rows are forms that the C library's strtod reads as numbers: an infinity, a
  // hexadecimal and an exponent. The score's rule takes none of them, so a reader built on strtod
  // alone would fail here.
  const Case cases[] = {
      {"<sound tempo=\"inf\"/>" + note("C4", 1),
       "7:a sound's tempo is not a number of quarters a minute"},
      {"<sound tempo=\"0x10\"/>" + note("C4", 1),
       "7:a sound's tempo is not a number of quarters a minute"},
      {"<sound tempo=\"1e2\"/>" + note("C4", 1),
       "7:a sound's tempo is not a number of quarters a minute"},
      {"<sound dynamics=\"loud\"/>" + note("C4", 1),
       "7:a sound's dynamics are not a number"},
      {note("C4", 1, "<voice>one</voice>"), "7:a note's voice is not a count"},
      {note("C4", 1, "<staff>1.5</staff>"), "7:a note's staff is not a count"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import_text(score_of(c.music, divisions)).problem, c.problem)
        << c.music;
  }
  // The stored code stands ahead of the parts, so no measure is open and the refusal names none.
  std::string code =
      "<score-partwise><identification><miscellaneous><miscellaneous-field "
      "name=\"tonbrel-tempo-code\">300</miscellaneous-field></miscellaneous>"
      "</identification><part id=\"P1\"/></score-partwise>";
  EXPECT_EQ(import_text(code).problem,
            ":a stored code is not a count that its field can hold");
}

TEST(ImportSongTest, TakesAMetronomeOfManyDotsAndASlowTempoWithNoNote) {
  // Each dot adds half of what the one before it added, so 40 dots bring the quarter to all but 2
  // quarters. At 60 such beats a minute the score plays almost 120 quarters, nearest to the 126 of
  // code 12.
  std::string dotted =
      "<direction><direction-type><metronome><beat-unit>quarter</beat-unit>" +
      repeated("<beat-unit-dot/>", 40) +
      "<per-minute>60</per-minute></metronome></direction-type></direction>";
  Imported imported =
      import_text(score_of(dotted + note("C4", 1), "<divisions>1</divisions>"));
  EXPECT_EQ(imported.problem, "");
  EXPECT_EQ(SongRecord(*imported.bank, 0).tempo_code(), 12);  // 126 a minute
  ImportOptions nearest;
  nearest.nearest_tempo = true;
  // With no note the song has no steps, yet the tempo code is still worked out from the rate.
  Imported empty = import_text(
      score_of("<sound tempo=\"0.0000001\"/>", "<divisions>1</divisions>"),
      nearest);
  EXPECT_EQ(empty.problem, "");
  EXPECT_EQ(SongRecord(*empty.bank, 0).step_count(), 0);
  // A rate of 0.0000001 steps a minute is nearest the slowest code.
  EXPECT_EQ(SongRecord(*empty.bank, 0).tempo_code(), 18);
}

TEST(ImportSongTest, RefusesARootThatIsNoPartwiseScoreAndAnyDeclaration) {
  const std::string part = "<part id=\"P1\"/>";
  struct Case {
    std::string text;
    std::string problem;
  };
  // The root has to be named score-partwise with no prefix, lie in no namespace and be the
  // outermost element. The last three rows each hold a single declaration inside the DOCTYPE: an
  // attribute list, an element and a notation, which share one message; entities have a message of
  // their own.
  const Case cases[] = {
      {"<mx:score-partwise xmlns:mx=\"m\">" + part + "</mx:score-partwise>",
       ":the document is no MusicXML score: its root is not score-partwise"},
      {"<score-partwise xmlns=\"m\">" + part + "</score-partwise>",
       ":the score's root is in a namespace, which MusicXML's is not"},
      {"<score-timewise/>",
       ":the score is timewise; the import reads partwise scores"},
      {"<x><score-partwise>" + part + "</score-partwise></x>",
       ":the document is no MusicXML score: its root is not score-partwise"},
      {"<!DOCTYPE score-partwise [<!ATTLIST part a CDATA \"x\">]>"
       "<score-partwise>" +
           part + "</score-partwise>",
       ":the score declares its own document type, which a score has no need "
       "of"},
      {"<!DOCTYPE score-partwise [<!ELEMENT part ANY>]><score-partwise>" +
           part + "</score-partwise>",
       ":the score declares its own document type, which a score has no need "
       "of"},
      {"<!DOCTYPE score-partwise [<!NOTATION n SYSTEM \"n\">]>"
       "<score-partwise>" +
           part + "</score-partwise>",
       ":the score declares its own document type, which a score has no need "
       "of"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import_text(c.text).problem, c.problem) << c.text;
  }
}

// Each rule of the reading and the mapping, held by a score that a
// one-line change to it would import otherwise.
TEST(ImportSongTest, KeepsEachRuleOfTheReadingAndTheMapping) {
  const std::string divisions = "<divisions>1</divisions>";
  ImportOptions nearest;
  nearest.nearest_tempo = true;
  // Staves without voices are lines of their own.
  std::string staves = note("C4", 2, "<staff>1</staff>") +
                       "<backup><duration>2</duration></backup>" +
                       note("C3", 2, "<staff>2</staff>");
  // Neither note names a voice, so only the staff tells the lines apart; read as one line they
  // would overlap at onset 0 and be refused.
  Imported two_staves = import_text(score_of(staves));
  EXPECT_EQ(two_staves.problem, "");
  EXPECT_EQ(notes_of(*two_staves.bank, 1),
            (std::vector<std::string>{"48 0+2"}));
  // The first key and the first sound tempo win over later ones.
  std::string later =
      note("G4", 1) + "<attributes><key><fifths>2</fifths></key></attributes>" +
      "<direction><sound tempo=\"188\"/></direction>" + note("A4", 1);
  // The score opens in one sharp at 126 and moves to two sharps at 188 after the first note. A
  // bank song has one key and one tempo, so the opening ones hold for the whole of it.
  Imported first = import_text(
      score_of("<direction><sound tempo=\"126\"/></direction>" + later,
               divisions + "<key><fifths>1</fifths></key>"));
  EXPECT_EQ(first.problem, "");
  SongRecord first_song(*first.bank, 0);
  EXPECT_EQ(
      key_signature_fifths(first_song.sharp_bits(), first_song.flat_bits()), 1);
  EXPECT_EQ(first_song.tempo_code(), 12);
  // Seven fifths are beyond the key bytes: no key, every note spelled.
  Imported seven = import_text(
      score_of(note("C14", 1), divisions + "<key><fifths>7</fifths></key>"));
  EXPECT_EQ(seven.problem, "");
  EXPECT_EQ(SongRecord(*seven.bank, 0).sharp_bits(), 0);
  // A measure starts where its longest voice ends.
  std::string voices = note("C4", 4) +
                       "<backup><duration>4</duration></backup>" +
                       note("E4", 2, "<voice>2</voice>") +
                       "</measure><measure number=\"8\">" + note("D4", 1);
  Imported measures = import_text(score_of(voices), nearest);
  EXPECT_EQ(measures.problem, "");
  EXPECT_EQ(notes_of(*measures.bank),
            (std::vector<std::string>{"60 0+4", "62 4+1"}));
  // A tie joins only the same pitch.
  std::string tied = note("C4", 1, "<tie type=\"start\"/>") +
                     note("D4", 1, "<tie type=\"stop\"/>");
  EXPECT_EQ(notes_of(*import_text(score_of(tied), nearest).bank),
            (std::vector<std::string>{"60 0+1", "62 1+1"}));
  // A backup before the score's start is refused.
  EXPECT_EQ(import_text(score_of(note("C4", 1) +
                                 "<backup><duration>2</duration></backup>"))
                .problem,
            "7:a backup goes back before the score's start");
  // Sound dynamics 75 is velocity 67.5, nearest the third code's 60; a part
  // that no line fills takes the middle code.
  Imported dynamics = import_text(score_of(
      "<direction><sound dynamics=\"75\"/></direction>" + note("C4", 1)));
  EXPECT_EQ(SongRecord(*dynamics.bank, 0).volume_code(0), 3);
  EXPECT_EQ(SongRecord(*dynamics.bank, 0).volume_code(2), 2);
  // A line with no dynamics takes the middle code too.
  EXPECT_EQ(SongRecord(*first.bank, 0).volume_code(0), 2);
}

// An element is read by the elements open around it, to any depth that a
// score nests them, and no deeper than the reader holds.
TEST(ImportSongTest, ReadsAnElementByTheElementsOpenAroundIt) {
  const std::string divisions = "<divisions>1</divisions>";
  // A fifths element that is not inside a key is passed by, while in the next score it counts
  // although another element stands between it and the key. What matters is that the key is open
  // around it, not that it is the direct parent.
  Imported loose =
      import_text(score_of(note("D4", 1), divisions + "<fifths>2</fifths>"));
  EXPECT_EQ(loose.problem, "");
  EXPECT_EQ(SongRecord(*loose.bank, 0).sharp_bits(), 0);
  Imported in_key = import_text(score_of(
      note("D4", 1), divisions + "<key><x><fifths>2</fifths></x></key>"));
  EXPECT_EQ(key_signature_fifths(SongRecord(*in_key.bank, 0).sharp_bits(),
                                 SongRecord(*in_key.bank, 0).flat_bits()),
            2);
  // Part, measure and direction are open around the dynamics.
  auto nested = [](int dynamics) {
    std::string open, close;
    for (int i = 0; i < dynamics; ++i) {
      open += "<dynamics>";
      close += "</dynamics>";
    }
    return "<direction>" + open + "<pp/>" + close + "</direction>" +
           note("C4", 1);
  };
  // With part, measure and direction open, kDeepestOpenElements - 3 nested dynamics are the most
  // that the reader holds; one more is refused at the end of this test.
  Imported deepest = import_text(score_of(nested(kDeepestOpenElements - 3)));
  EXPECT_EQ(deepest.problem, "");
  Imported shallow = import_text(score_of(nested(1)));
  // The middle code, 2, is what a part without dynamics gets. The shallow score has to differ from
  // it, or the comparison below would hold even if the deep one had been passed by.
  EXPECT_NE(SongRecord(*shallow.bank, 0).volume_code(0), 2);
  EXPECT_EQ(SongRecord(*deepest.bank, 0).volume_code(0),
            SongRecord(*shallow.bank, 0).volume_code(0));
  EXPECT_EQ(import_text(score_of(nested(kDeepestOpenElements - 2))).problem,
            "7:the score nests its elements deeper than the import reads");
}

// A note's, a metronome's or a transposition's element outside the element
// that it belongs to, a part's outside any part, and what names no field
// or tie, change nothing: not even where its text is no number.
TEST(ImportSongTest, PassesByAnElementOutsideTheElementThatItBelongsTo) {
  // Where a row's text goes: ahead of the first note of the measure, before the part, or inside
  // the first note.
  enum Where { kInMeasure, kBeforePart, kInFirstNote };
  struct Case {
    Where where;
    std::string text;
  };
  const Case cases[] = {
      {kInMeasure, "<step>D</step>"},
      {kInMeasure, "<alter>x</alter>"},
      {kInMeasure, "<octave>x</octave>"},
      {kInMeasure, "<voice>x</voice>"},
      {kInMeasure, "<staff>x</staff>"},
      {kInMeasure, "<type>eighth</type>"},
      {kInMeasure,
       "<time-modification><actual-notes>3</actual-notes><normal-notes>2"
       "</normal-notes><normal-type>eighth</normal-type></time-modification>"},
      {kInMeasure, "<dot/>"},
      {kInMeasure, "<grace/>"},
      {kInMeasure, "<chord/>"},
      {kInMeasure, "<rest/>"},
      {kInMeasure, "<unpitched/>"},
      {kInMeasure, "<tie type=\"stop\"/>"},
      {kInMeasure,
       "<beat-unit>quarter</beat-unit><beat-unit-dot/><per-minute>200"
       "</per-minute>"},
      {kInMeasure, "<chromatic>x</chromatic><octave-change>x</octave-change>"},
      {kInMeasure, "<transpose><chromatic>0</chromatic></transpose>"},
      {kInMeasure, "<movement-title>M</movement-title>"},
      {kInMeasure, "<miscellaneous-field name=\"x\">5</miscellaneous-field>"},
      {kInMeasure, "<miscellaneous-field>5</miscellaneous-field>"},
      {kBeforePart,
       "<note><pitch><step>D</step><octave>4</octave></pitch>"
       "<duration>3</duration></note>"},
      {kBeforePart, "<direction><sound dynamics=\"20\"/></direction>"},
      {kBeforePart, "<transpose><chromatic>2</chromatic></transpose>"},
      {kInMeasure,
       "<direction><direction-type><metronome><beat-unit>quarter</beat-unit>"
       "<per-minute>fast</per-minute></metronome></direction-type>"
       "</direction>"},
      {kInMeasure,
       "<direction><direction-type><metronome><per-minute>90</per-minute>"
       "</metronome></direction-type></direction>"},
      {kInFirstNote, "<type>x</type>"},
      {kInFirstNote, "<tie/>"},
      {kInFirstNote, "<tie type=\"continue\"/>"},
  };
  // Builds the score with one row's text in its place; with a null row it gives the plain score
  // that all rows are measured against.
  auto score = [](const Case* row) {
    std::string text = score_of(
        (row && row->where == kInMeasure ? row->text : "") +
        note("C4", 2, row && row->where == kInFirstNote ? row->text : "") +
        note("E4", 1));
    if (row && row->where == kBeforePart) {
      text.insert(text.find("<part "), row->text);
    }
    return text;
  };
  Imported plain = import_text(score(nullptr));
  ASSERT_EQ(plain.problem, "");
  for (const Case& row : cases) {
    Imported imported = import_text(score(&row));
    EXPECT_EQ(imported.problem, "") << row.text;
    EXPECT_EQ(imported.warnings, plain.warnings) << row.text;
    // The whole bank is compared, so a stray element that touched a note, the name, the key, the
    // tempo or a volume shows up whichever it was.
    EXPECT_EQ(std::memcmp(imported.bank->image, plain.bank->image, kBankSize),
              0)
        << row.text;
  }
}

// The score's handlers refuse what they cannot hold or read, first
// problem first, with the measure where it lies.
TEST(ImportSongTest, RefusesWhatTheHandlersCannotHoldOrRead) {
  // Unlike the function of the same name, this one passes the index to `each`, so that voices,
  // parts and measures can be numbered and do not fall together.
  auto repeated = [](int count, const std::function<std::string(int)>& each) {
    std::string text;
    for (int i = 0; i < count; ++i) text += each(i);
    return text;
  };
  // One voice more than there is room for, each starting again at the measure's start.
  std::string voices = repeated(kMostScoreLines + 1, [](int voice) {
    return note("C4", 1, "<voice>" + std::to_string(voice + 1) + "</voice>") +
           "<backup><duration>1</duration></backup>";
  });
  // Each part holds a measure 3, so that the refusal of the part too many has a measure to name.
  std::string parts = "<score-partwise>" +
                      repeated(kMostScoreParts + 1,
                               [](int part) {
                                 return "<part id=\"P" + std::to_string(part) +
                                        "\"><measure number=\"3\"/></part>";
                               }) +
                      "</score-partwise>";
  // Numbered from 1, the measure that no longer fits carries the number kMostScoreMeasures + 1,
  // which the expected text gives as 4097.
  std::string measures = "<score-partwise><part id=\"P1\">" +
                         repeated(kMostScoreMeasures + 1,
                                  [](int measure) {
                                    return "<measure number=\"" +
                                           std::to_string(measure + 1) + "\"/>";
                                  }) +
                         "</part></score-partwise>";
  std::string deep_open, deep_close;
  // With the direction around them these dynamics use up the depth, so one more element inside
  // them, even an empty one, is too deep.
  for (int i = 0; i < kDeepestOpenElements - 3; ++i) {
    deep_open += "<dynamics>";
    deep_close += "</dynamics>";
  }
  struct Case {
    std::string text;
    std::string problem;
  };
  // Divisions of 2^23 and then 3 need a common unit of 3 * 2^23 a quarter, past the limit of 2^24.
  // The character reference &#x31; is a 1, and makes the parser hand the digits over in pieces
  // that only together overflow the room. H and @ are the characters right after G and right
  // before A. A measure's number of 17 characters is cut to 15 in the message.
  const Case cases[] = {
      {score_of(note("C4", 1), "<divisions>0</divisions>"),
       "7:the score's divisions are not a count of 1 or more"},
      {score_of(note("C4", 1), "<divisions>16777217</divisions>"),
       "7:the score's divisions are not a count of 1 or more"},
      {score_of(
           "<attributes><divisions>3</divisions></attributes>" + note("C4", 3),
           "<divisions>8388608</divisions>"),
       "7:the score divides a quarter more finely than the import can"},
      {score_of(note("C4", 1) + "<forward><duration>" + std::string(300, '1') +
                "</duration></forward>"),
       "7:a duration is not a whole number of divisions within any song"},
      // The text comes in two pieces, the second past the room.
      {score_of(note("C4", 1) + "<forward><duration>" + std::string(200, '1') +
                "&#x31;" + std::string(100, '1') + "</duration></forward>"),
       "7:a duration is not a whole number of divisions within any song"},
      // Two refusals in one element: the first is said.
      {score_of("<sound tempo=\"x\" dynamics=\"y\"/>" + note("C4", 1)),
       "7:a sound's tempo is not a number of quarters a minute"},
      {score_of(note("H4", 1)), "7:a note's step is not a letter from A to G"},
      {score_of(note("@4", 1)), "7:a note's step is not a letter from A to G"},
      {score_of("<note><pitch><step>c</step><octave>4</octave></pitch>"
                "<duration>1</duration></note>"),
       "7:a note's step is not a letter from A to G"},
      {score_of(voices),
       "7:the score has more lines than the import can tell apart"},
      {parts, "3:the score has more parts than the import can tell apart"},
      {measures,
       "4097:the score has more measures than the import can tell apart"},
      {score_of(note("C4", 1, "<voice>x</voice><staff>y</staff>")),
       "7:a note's voice is not a count"},
      {"<score-partwise><part id=\"P1\"><measure number=\"ABCDEFGHIJKLMNOPQ\">"
       "<note><voice>x</voice></note></measure></part></score-partwise>",
       "ABCDEFGHIJKLMNO:a note's voice is not a count"},
      {"<score-partwise><part id=\"P1\"><measure><note><voice>x</voice>"
       "</note></measure></part></score-partwise>",
       ":a note's voice is not a count"},
      // Stopped at an empty element, expat still ends it.
      {score_of("<direction>" + deep_open + "<direction/>" + deep_close +
                "</direction>"),
       "7:the score nests its elements deeper than the import reads"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import_text(c.text).problem, c.problem) << c.text.substr(0, 300);
  }
}

// A step inside spaces, a title from the movement, the first metronome, a
// sound's dynamics outside a direction, a part's dynamics that change, a
// second part that ends before the first, a tie over a rest, and a title
// that code page 932 cannot hold whole.
TEST(ImportSongTest, ReadsEachElementAsTheScoreMeansIt) {
  Imported spaced = import_text(
      score_of("<note><pitch><step> D </step><octave>4</octave></pitch>"
               "<duration>1</duration></note>"));
  EXPECT_EQ(notes_of(*spaced.bank), (std::vector<std::string>{"62 0+1"}));
  // The movement's title gives the name only because the score has no title of a work.
  Imported movement = import_text(
      "<score-partwise><movement-title>M</movement-title><part id=\"P1\">"
      "<measure number=\"1\"><attributes><divisions>1</divisions>"
      "</attributes>" +
      note("C4", 1) + "</measure></part></score-partwise>");
  EXPECT_EQ(SongRecord(*movement.bank, 0).name(), "M");
  auto metronome = [](int per_minute) {
    return "<direction><direction-type><metronome><beat-unit>quarter"
           "</beat-unit><per-minute>" +
           std::to_string(per_minute) +
           "</per-minute></metronome></direction-type></direction>";
  };
  ImportOptions nearest;
  nearest.nearest_tempo = true;
  // Three imports are needed: 188 alone, 188 followed by 60, and 60 alone. The first two have to
  // agree and the third has to differ, or the agreement would not show which metronome was taken.
  Imported first =
      import_text(score_of(metronome(188) + note("C4", 1)), nearest);
  Imported both = import_text(
      score_of(metronome(188) + note("C4", 1) + metronome(60) + note("D4", 1)),
      nearest);
  EXPECT_EQ(SongRecord(*both.bank, 0).tempo_code(),
            SongRecord(*first.bank, 0).tempo_code());
  EXPECT_NE(
      SongRecord(*first.bank, 0).tempo_code(),
      SongRecord(
          *import_text(score_of(metronome(60) + note("C4", 1)), nearest).bank,
          0)
          .tempo_code());
  // Gives the volume code and the warnings together, so that one comparison covers both what was
  // stored and what was said.
  auto volume = [](const std::string& music) {
    Imported imported = import_text(score_of(music));
    return std::make_pair(SongRecord(*imported.bank, 0).volume_code(0),
                          imported.warnings);
  };
  const std::string soft = "<sound dynamics=\"20\"/>";
  EXPECT_EQ(volume(soft + note("C4", 1)),
            volume("<direction>" + soft + "</direction>" + note("C4", 1)));
  EXPECT_NE(volume(soft + note("C4", 1)).first, volume(note("C4", 1)).first);
  // The same dynamics stated again change nothing and lose nothing, so there is no warning; the
  // next check has a real change, from 20 to 120, which the bank's one volume for a part cannot
  // hold.
  EXPECT_EQ(volume(soft + note("C4", 1) + soft + note("D4", 1)).second,
            std::vector<std::string>{});
  EXPECT_EQ(
      volume(soft + note("C4", 1) + "<sound dynamics=\"120\"/>" + note("D4", 1))
          .second,
      std::vector<std::string>{
          "the dynamics after the first of a part are dropped"});
  // Durations of 4 and 2 quarters share a step of 2 quarters at 60 a minute, halved to a quarter
  // at 120. The song has the 4 steps of its longer part, not the 2 of the part read last.
  Imported shorter = import_text(
      "<score-partwise><part id=\"P1\"><measure number=\"1\"><attributes>"
      "<divisions>1</divisions></attributes>" +
      note("C4", 4) +
      "</measure></part><part id=\"P2\"><measure number=\"1\">" +
      "<attributes><divisions>1</divisions></attributes>" + note("E4", 2) +
      "</measure></part></score-partwise>");
  EXPECT_EQ(shorter.problem, "");
  EXPECT_EQ(SongRecord(*shorter.bank, 0).step_count(), 4);
  // A tie that stops after a rest joins nothing.
  ImportOptions nearest_tie;
  nearest_tie.nearest_tempo = true;
  // The rest parts the two notes: the first ends at 1 and the second starts at 2, so there is
  // nothing for the tie to join, and both are struck.
  std::string gap = note("C4", 1, "<tie type=\"start\"/>") +
                    "<note><rest/><duration>1</duration></note>" +
                    note("C4", 1, "<tie type=\"stop\"/>");
  EXPECT_EQ(notes_of(*import_text(score_of(gap), nearest_tie).bank),
            (std::vector<std::string>{"60 0+1", "60 2+1"}));
  // A transposed note sounds a semitone lower, spelled by the key: a flat
  // in a flat key, a sharp in a sharp one.
  auto transposed = [](int fifths) {
    // D4 less a semitone is key 61, which can be written as D flat or as C sharp. The note's bits
    // are looked at because both spellings sound the same.
    return import_text(
        score_of(note("D4", 1), "<divisions>1</divisions><key><fifths>" +
                                    std::to_string(fifths) +
                                    "</fifths></key><transpose><chromatic>-1"
                                    "</chromatic></transpose>"));
  };
  Imported flat_key = transposed(-1);
  Imported sharp_key = transposed(1);
  EXPECT_EQ(notes_of(*flat_key.bank), (std::vector<std::string>{"61 0+1"}));
  EXPECT_EQ(SongRecord(*flat_key.bank, 0).step(0, 0).note & kFlatBit, kFlatBit);
  EXPECT_EQ(SongRecord(*sharp_key.bank, 0).step(0, 0).note & kSharpBit,
            kSharpBit);
  // A title's character that code page 932 lacks is a question mark.
  Imported lacking = import_text(
      score_of(note("C4", 1), "<divisions>1</divisions>", "A\u266B"));
  EXPECT_EQ(SongRecord(*lacking.bank, 0).name(), "A?");
  EXPECT_EQ(lacking.warnings,
            std::vector<std::string>{
                "a character of the title that code page 932 lacks is ?"});
}

// A song longer than a part names its step in quarters, whole where it
// is; a line that is not there and a note of no duration are as the
// mapping says.
TEST(ImportSongTest, NamesTheStepOfASongLongerThanAPart) {
  // All the notes lie in one measure, so the default way out, keeping the first measures that fit,
  // has none to keep, and the score is refused even without `strict`.
  auto notes = [](int count, int duration) {
    std::string text;
    for (int i = 0; i < count; ++i) text += note(i % 2 ? "D4" : "C4", duration);
    return text;
  };
  const std::string too_long = ":the score needs 257 steps of ";
  // In the second row the step of 2 quarters plays 60 steps a minute, below the tempo table, but
  // halving it would need 514 steps. It is therefore left as it is, and the message names it in
  // the plural.
  const std::pair<std::string, std::string> cases[] = {
      {notes(257, 1), too_long + "1 quarter; a bank part holds 256"},
      {notes(257, 2), too_long + "2 quarters; a bank part holds 256"},
  };
  for (const auto& [music, problem] : cases) {
    std::string found = import_text(score_of(music)).problem;
    // Only the beginning is compared: the message goes on after the count that a part holds, and
    // that rest is not what this test is about.
    EXPECT_EQ(found.substr(0, problem.size()), problem) << found;
  }
  // Lines are counted from 1, so 0 is refused like any number past the last line and is not read
  // as an index.
  ImportOptions zero;
  zero.line_count = 1;
  zero.lines[0] = 0;
  EXPECT_EQ(import_text(score_of(note("C4", 1)), zero).problem,
            ":the score has no line 0, only 1 to 1");
  // The note of no duration is left out, and since it took no time D4 starts at 0.
  Imported silent = import_text(score_of(note("C4", 0) + note("D4", 1)));
  EXPECT_EQ(silent.problem, "");
  EXPECT_EQ(notes_of(*silent.bank), (std::vector<std::string>{"62 0+1"}));
}

TEST(ImportSongTest, HalvesToExactlyTheLastStepThatFits) {
  // 128 quarters at 60 a minute: halved once, to 256 eighths at 120.
  std::string music = "<direction><sound tempo=\"60\"/></direction>" +
                      repeated(note("C4", 1), 128);
  Imported imported = import_text(score_of(music));
  EXPECT_EQ(imported.problem, "");
  // The limit is inclusive: 2 * 128 steps fill the part exactly, so the halving is still allowed.
  EXPECT_EQ(SongRecord(*imported.bank, 0).step_count(), 256);
}

// Under --lines 2,1 each bank part takes the volume of its own score part.
TEST(ImportSongTest, TakesEachChosenLinesOwnPartsVolume) {
  std::string two_parts =
      "<score-partwise><part id=\"P1\"><measure number=\"1\"><attributes>"
      "<divisions>1</divisions></attributes><direction><sound "
      "dynamics=\"111\"/></direction>" +
      note("C4", 1) +
      "</measure></part><part id=\"P2\"><measure number=\"1\"><attributes>"
      "<divisions>1</divisions></attributes><direction><sound "
      "dynamics=\"67\"/></direction>" +
      note("D4", 1) + "</measure></part></score-partwise>";
  // Part 1 of the bank is the second line, which belongs to P2 and its dynamics of 67, and part 2
  // is the line of P1. Volumes taken by the bank part's own index would come out the other way
  // round, as 1 and 3.
  ImportOptions swapped;
  swapped.lines[0] = 2;
  swapped.lines[1] = 1;
  swapped.line_count = 2;
  Imported imported = import_text(two_parts, swapped);
  ASSERT_EQ(imported.problem, "");
  SongRecord song(*imported.bank, 0);
  EXPECT_EQ(song.volume_code(0), 3);  // 67 is velocity 60.3
  EXPECT_EQ(song.volume_code(1), 1);  // 111 is velocity 99.9
}

// A score with tonbrel-musicxml's codes but a note finer than a quarter
// is no score of ours: its step and codes are worked out, not trusted.
TEST(ImportSongTest, TrustsTheStoredCodesOnlyForWholeQuarters) {
  std::string codes = "<identification><miscellaneous>";
  // The loop goes over the table of fields itself, so each code that the import knows is present
  // in the score, and only the notes can be the reason to pass them over.
  for (const StoredCodeField& field : kStoredCodeFields) {
    codes += "<miscellaneous-field name=\"" + std::string(field.name) + "\">" +
             (field.name == "tonbrel-step-count" ? "2" : "16") +
             "</miscellaneous-field>";
  }
  codes += "</miscellaneous></identification>";
  std::string text = "<score-partwise>" + codes +
                     "<part id=\"P1\"><measure number=\"1\"><attributes>"
                     "<divisions>2</divisions></attributes>" +
                     note("C4", 1) + note("D4", 1) +
                     "</measure></part></score-partwise>";
  ImportOptions nearest;
  nearest.nearest_tempo = true;
  Imported imported = import_text(text, nearest);
  ASSERT_EQ(imported.problem, "");
  SongRecord song(*imported.bank, 0);
  // The score stores 16 for this field; 0 shows that the stored code was not taken. The stored
  // step count of 2 would agree with the two eighths, so it could not show the difference.
  EXPECT_EQ(song.tone_selector_a(), 0);
  EXPECT_EQ(notes_of(*imported.bank),
            (std::vector<std::string>{"60 0+1", "62 1+1"}));
}

// Two imports at once, each in a workspace of its own, give the banks that
// one import after the other gives: nothing of one is kept where the
// other can reach it.
TEST(ImportSongTest, TwoImportsInTwoThreadsGiveTheBanksThatTwoRunsGive) {
  constexpr int kRounds = 20;
  // The two scores differ in key, pitches and number of voices, so a trace of one in the other's
  // bank would change its bytes.
  const std::string scores[2] = {
      score_of(repeated(note("C4", 1) + note("E4", 1), 60)),
      score_of(repeated(note("G5", 2) + note("A5", 1, "<voice>2</voice>"), 30),
               "<divisions>1</divisions><key><fifths>-2</fifths></key>")};
  std::string alone[2];
  for (int i = 0; i < 2; ++i) {
    // A workspace holds its arenas and note rooms by value, so it goes on the heap and not on a
    // stack.
    auto work = std::make_unique<ImportWorkspace>();
    Imported imported = import_with(*work, scores[i]);
    ASSERT_EQ(imported.problem, "") << i;
    alone[i].assign(reinterpret_cast<const char*>(imported.bank->image),
                    kBankSize);
  }
  // Each thread writes only to its own row, so the results need no lock, and they are compared
  // after both threads have been joined.
  std::string at_once[2][kRounds];
  auto run = [&](int i) {
    // The workspace is made once and used for all the rounds, so what one round leaves in it is
    // tested too, not only what the other thread does.
    auto work = std::make_unique<ImportWorkspace>();
    for (int round = 0; round < kRounds; ++round) {
      Imported imported = import_with(*work, scores[i]);
      at_once[i][round].assign(
          reinterpret_cast<const char*>(imported.bank->image), kBankSize);
    }
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(at_once[i][round], alone[i]) << i << " " << round;
    }
  }
}

// After the release, the smaller request gets the very address of the first block while the second
// is still in use. A request for kSize cannot fit, as the arena also holds the blocks' headers.
// After clear() half and a quarter of the arena fit together, which shows that the blocks handed
// out before no longer take up room.
TEST(XmlArenaTest, ReusesWhatIsReleasedAndRefusesWhatDoesNotFit) {
  static XmlArena arena;
  arena.clear();
  void* first = arena.allocate(1000);
  void* second = arena.allocate(1000);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  std::memset(first, 1, 1000);
  arena.release(first);
  EXPECT_EQ(arena.allocate(500), first);
  EXPECT_EQ(arena.allocate(XmlArena::kSize), nullptr);
  void* grown = arena.reallocate(second, 5000);
  ASSERT_NE(grown, nullptr);
  arena.clear();
  EXPECT_NE(arena.allocate(XmlArena::kSize / 2), nullptr);
  EXPECT_NE(arena.allocate(XmlArena::kSize / 4), nullptr);
}

// A reallocation keeps the bytes that both sizes hold, and a block that
// cannot grow stays as it was; a block of no bytes is a block too.
TEST(XmlArenaTest, ReallocatesWhatFitsAndKeepsWhatDoesNot) {
  static XmlArena arena;
  arena.clear();
  // Releasing null does nothing, and reallocating null is an allocation, as with free and realloc.
  arena.release(nullptr);
  void* none = arena.allocate(0);
  auto* block = static_cast<unsigned char*>(arena.reallocate(nullptr, 64));
  ASSERT_NE(none, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(none, block);
  // Each byte holds its own index, so a block that was moved without its contents, or copied from
  // the wrong place, shows at the first byte that differs.
  for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(i);
  auto* grown = static_cast<unsigned char*>(arena.reallocate(block, 4096));
  ASSERT_NE(grown, nullptr);
  auto* shrunk = static_cast<unsigned char*>(arena.reallocate(grown, 16));
  ASSERT_NE(shrunk, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(shrunk[i], i);
  // The whole arena cannot be one block, so this fails and gives null; the old block then still
  // belongs to the caller with its 16 bytes in place.
  EXPECT_EQ(arena.reallocate(shrunk, XmlArena::kSize), nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(shrunk[i], i);
  // The arena's first header takes 16 bytes: a block of all but 32 more
  // leaves too little after it for another.
  arena.clear();
  // The header's 16 bytes and a block of kSize - 32 leave 16 bytes, which the next header alone
  // would use up, so not even one byte can be handed out.
  EXPECT_NE(arena.allocate(XmlArena::kSize - 32), nullptr);
  EXPECT_EQ(arena.allocate(1), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// What the arena has not handed out is poisoned, so that a read past a
// block is AddressSanitizer's finding.
TEST(XmlArenaTest, PoisonsWhatItHasNotHandedOut) {
  static XmlArena arena;
  arena.clear();
  auto* block = static_cast<unsigned char*>(arena.allocate(100));
  ASSERT_NE(block, nullptr);
  // The limit is exact to the byte: 99 is the last byte of the block and 100 the first past it.
  // AddressSanitizer can mark the first bytes of a group of eight as readable and the rest as not,
  // so a size such as 100 need not be rounded up.
  EXPECT_FALSE(__asan_address_is_poisoned(block + 99));
  EXPECT_TRUE(__asan_address_is_poisoned(block + 100));
  arena.release(block);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  auto* grown = static_cast<unsigned char*>(arena.allocate(40));
  // A reallocation has to move the limit with the block: bytes up to 199 become readable, and the
  // first one past the new size stays poisoned.
  grown = static_cast<unsigned char*>(arena.reallocate(grown, 200));
  EXPECT_FALSE(__asan_address_is_poisoned(grown + 199));
  EXPECT_TRUE(__asan_address_is_poisoned(grown + 200));
}
#endif

}  // namespace
}  // namespace tonbrel
