#include "reader/midi_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/key_signature.h"
#include "bank/part_notes.h"
#include "bank/record_writer.h"
#include "reader/song_import.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// Standard MIDI File bytes, written here by the format's own rules.
std::string number(std::uint32_t value) {
  std::string bytes(1, static_cast<char>(value & 0x7F));
  for (value >>= 7; value != 0; value >>= 7) {
    bytes.insert(0, 1, static_cast<char>(0x80 | (value & 0x7F)));
  }
  return bytes;
}

std::string big_endian(std::uint32_t value, int size) {
  std::string bytes;
  for (int i = size - 1; i >= 0; --i) {
    bytes += static_cast<char>(value >> (8 * i));
  }
  return bytes;
}

std::string event(std::uint32_t delta, std::vector<int> bytes) {
  std::string text = number(delta);
  for (int byte : bytes) text += static_cast<char>(byte);
  return text;
}

std::string meta(std::uint32_t delta, int type, const std::string& data) {
  return number(delta) + "\xFF" + static_cast<char>(type) +
         number(static_cast<std::uint32_t>(data.size())) + data;
}

const std::string kEnd = meta(0, 0x2F, "");

std::string tempo(std::uint32_t delta, std::uint32_t microseconds) {
  return meta(delta, 0x51, big_endian(microseconds, 3));
}

// A note on channel 0 after `delta`, `length` ticks long.
std::string note(std::uint32_t delta, int key, std::uint32_t length,
                 int velocity = 80, int channel = 0) {
  return event(delta, {0x90 | channel, key, velocity}) +
         event(length, {0x80 | channel, key, 0});
}

std::string chunk(const std::string& type, const std::string& data) {
  return type + big_endian(static_cast<std::uint32_t>(data.size()), 4) + data;
}

std::string midi_file(const std::vector<std::string>& tracks, int format = 1,
                      int ticks = 480) {
  std::string file = chunk(
      "MThd", big_endian(format, 2) +
                  big_endian(static_cast<std::uint32_t>(tracks.size()), 2) +
                  big_endian(ticks, 2));
  for (const std::string& track : tracks) file += chunk("MTrk", track);
  return file;
}

// 126 a minute, a row of the tempo table, and our layout's first track.
const std::string kConductor = meta(0, 0x03, "Song") + tempo(0, 476190) + kEnd;

struct Imported {
  std::string problem;
  std::vector<std::string> warnings;
  std::unique_ptr<SongBank> bank;
};

// The file imported into song 0 of a new bank, read a second time for
// the notes that the import takes where they did not all fit, as
// tonbrel-import reads it.
Imported import_midi(const std::string& file, ImportOptions options = {},
                     int grid = 0) {
  static ImportWorkspace work;
  Imported imported;
  imported.bank = std::make_unique<SongBank>();
  make_empty_bank(*imported.bank);
  work.score.choice = NoteChoice{};
  MidiReading reading = {grid, options.strict};
  Problem read = read_midi_file(file, reading, work.score, work.midi);
  NoteChoice choice;
  if (read.ok() && plan_second_reading(work.score, options, work, choice)) {
    work.score.choice = choice;
    read = read_midi_file(file, reading, work.score, work.midi);
  }
  if (!read.ok()) {
    imported.problem = written_problem(read);
    return imported;
  }
  ImportReport report;
  import_song(work.score, options, *imported.bank, 0, work, report);
  imported.problem = written_problem(report.problem);
  for (int i = 0; i < report.warning_count; ++i) {
    imported.warnings.push_back(report.warnings[i]);
  }
  return imported;
}

// --measures N-N.
ImportOptions measure_only(const char* number) {
  ImportOptions options;
  std::strcpy(options.first_measure, number);
  std::strcpy(options.last_measure, number);
  return options;
}

// A time signature of `beats` beats of 1/2^power.
std::string time_signature(std::uint32_t delta, int beats, int power) {
  return meta(delta, 0x58,
              std::string{static_cast<char>(beats), static_cast<char>(power),
                          0x18, 0x08});
}

// "key onset+length" for each note of a part.
std::vector<std::string> notes_of(const SongBank& bank, int part = 0) {
  SongRecord song(bank, 0);
  auto notes = std::make_unique<PartNotes>();
  find_part_notes(song, part, build_key_signature(song), *notes);
  return note_texts(*notes);
}

using Notes = std::vector<std::string>;
using Warnings = std::vector<std::string>;

struct FileCase {
  const char* title;
  std::string file;
  Notes part_1;
  Notes part_2;
  Warnings warnings;
  int grid = 0;
};

// Each rule of the mapping, on a file that shows it.
TEST(MidiFileTest, MapsEachKindOfFileIntoTheSongThatItsRulesGive) {
  std::string running = event(0, {0x90, 60, 80}) + event(480, {62, 80}) +
                        event(0, {60, 0}) + event(480, {62, 0}) + kEnd;
  std::string overlap = event(0, {0x90, 60, 80}) + event(240, {0x90, 62, 80}) +
                        event(240, {0x80, 60, 0}) + event(240, {0x80, 62, 0}) +
                        kEnd;
  // Played on a keyboard: onsets off a 16th by up to 7 ticks, and one note
  // shortened only by a notation program's tick.
  std::string played = note(3, 60, 110) + note(12, 62, 115) + note(0, 64, 119) +
                       note(0, 65, 233) + kEnd;
  std::string chord = event(0, {0x90, 60, 80}) + event(0, {0x90, 67, 80}) +
                      event(479, {0x80, 60, 0}) + event(0, {0x80, 67, 0}) +
                      note(1, 64, 479) + kEnd;
  std::string format_0 = event(0, {0x90, 60, 100}) + event(0, {0x91, 67, 60}) +
                         event(480, {0x80, 60, 0}) + event(0, {0x81, 67, 0}) +
                         kEnd;
  std::string never_off =
      note(0, 60, 480) + event(0, {0x90, 62, 80}) + meta(960, 0x2F, "");
  std::string struck_again = event(0, {0x90, 60, 80}) +
                             event(960, {0x90, 60, 80}) +
                             event(480, {0x80, 60, 0}) + kEnd;
  std::string drums = note(0, 60, 480) + event(0, {0x99, 36, 100}) +
                      event(480, {0x89, 36, 0}) + kEnd;
  std::string tempos = tempo(0, 476190) + note(0, 60, 480) + tempo(0, 500000) +
                       note(0, 62, 480) + kEnd;
  // Channel 2 before channel 1 in one track: the notes are sorted by line.
  std::string channel_2_first =
      note(0, 67, 480, 80, 1) + note(0, 60, 480) + kEnd;
  // Two channels of one track, their notes interleaved: each line's first
  // note ends where the next of its line begins once they are sorted.
  std::string interleaved =
      event(0, {0x90, 60, 80}) + event(0, {0x91, 64, 80}) +
      event(480, {0x90, 62, 80}) + event(0, {0x91, 65, 80}) +
      event(480, {0x80, 60, 0}) + event(0, {0x80, 62, 0}) +
      event(0, {0x81, 64, 0}) + event(0, {0x81, 65, 0}) + kEnd;
  std::string sixteenths = note(0, 60, 120) + note(0, 62, 120) +
                           note(0, 64, 240) + note(0, 65, 480) + kEnd;
  const FileCase cases[] = {
      {"a note track after our conductor",
       midi_file({kConductor, note(0, 60, 480) + note(0, 62, 960) + kEnd}),
       {"60 0+1", "62 1+2"},
       {},
       {}},
      {"running status, and note-ons of velocity 0 as note-offs",
       midi_file({kConductor, running}),
       {"60 0+1", "62 1+1"},
       {},
       {}},
      {"a note struck while the one before it sounds cuts that one",
       midi_file({kConductor, overlap}),
       {"60 0+1", "62 1+2"},
       {},
       {"the file plays 252 steps a minute; the nearest tempo code, 8, "
        "plays 188: at 0.75 \u00D7 the written speed"}},
      {"a keyboard's onsets move to the nearest 16th",
       midi_file({tempo(0, 2000000) + played}),
       {"60 0+1", "62 1+1", "64 2+1", "65 3+2"},
       {},
       {"3 notes moved onto the song's steps, the farthest by 5 ticks"}},
      {"one note moved is one",
       midi_file(
           {tempo(0, 2000000) + note(0, 60, 120) + note(3, 62, 117) + kEnd}),
       {"60 0+1", "62 1+1"},
       {},
       {"1 note moved onto the song's steps, the farthest by 3 ticks"}},
      {"a key struck again ends its note",
       midi_file({kConductor, struck_again}),
       {"60 0+2", "60 2+1"},
       {},
       {}},
      {"notes that begin together are a chord, whose top note is kept",
       midi_file({kConductor, chord}),
       {"67 0+1", "64 1+1"},
       {},
       {"a chord keeps its top note (--strict refuses chords)"}},
      {"format 0: each channel of the track is a line",
       midi_file({tempo(0, 476190) + format_0}, 0),
       {"60 0+1"},
       {"67 0+1"},
       {}},
      {"a later channel's note first is sorted into its line",
       midi_file({kConductor, channel_2_first}),
       {"60 1+1"},
       {"67 0+1"},
       {}},
      {"two channels of one track, interleaved, are sorted into their lines",
       midi_file({kConductor, interleaved}),
       {"60 0+1", "62 1+1"},
       {"64 0+1", "65 1+1"},
       {}},
      {"a note never turned off ends with its track",
       midi_file({kConductor, never_off}),
       {"60 0+1", "62 1+2"},
       {},
       {"a note that is never turned off ends with its track"}},
      {"channel 10's drums are left out",
       midi_file({kConductor, drums}),
       {"60 0+1"},
       {},
       {"the drums of channel 10 are left out"}},
      {"the first tempo is the song's",
       midi_file({tempos}),
       {"60 0+1", "62 1+1"},
       {},
       {"the tempo changes after the first are dropped"}},
      {"a grid that is asked for moves the notes onto it",
       midi_file({tempo(0, 952381) + kEnd, sixteenths}),
       {"60 0+1", "64 1+1", "65 2+2"},
       {},
       {"2 notes moved onto the song's steps, the farthest by 240 ticks",
        "a chord keeps its top note (--strict refuses chords)"},
       8},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.title);
    Imported imported = import_midi(c.file, {}, c.grid);
    EXPECT_EQ(imported.problem, "");
    EXPECT_EQ(notes_of(*imported.bank, 0), c.part_1);
    EXPECT_EQ(notes_of(*imported.bank, 1), c.part_2);
    EXPECT_EQ(imported.warnings, c.warnings);
  }
}

TEST(MidiFileTest, TakesTheTempoKeyVolumesAndNameOfTheFile) {
  std::string conductor = meta(0, 0x03, "Song") + tempo(0, 714286) +
                          meta(0, 0x59, std::string("\xFE\x00", 2)) + kEnd;
  std::string loud = meta(0, 0x03, "Melody") + note(0, 70, 480, 100) +
                     note(0, 63, 480, 40) + kEnd;
  std::string soft = note(960, 58, 480, 55, 1) + kEnd;
  Imported imported = import_midi(midi_file({conductor, loud, soft}));
  ASSERT_EQ(imported.problem, "");
  SongRecord song(*imported.bank, 0);
  EXPECT_EQ(song.tempo_code(), 18);
  EXPECT_EQ(song.name(), "Song");
  KeyBytes b_flat = key_bytes_of_fifths(-2);
  EXPECT_EQ(song.sharp_bits(), b_flat.sharp_bits);
  EXPECT_EQ(song.flat_bits(), b_flat.flat_bits);
  // B flat and E flat need no accidental of their own in the key.
  EXPECT_EQ(song.step(0, 0).note & (kSharpBit | kFlatBit), 0);
  EXPECT_EQ(song.step(0, 1).note & (kSharpBit | kFlatBit), 0);
  EXPECT_EQ(song.volume_code(0), 1);
  EXPECT_EQ(song.volume_code(1), 3);
  EXPECT_EQ(song.volume_code(2), 2);
  EXPECT_EQ(song.step_count(), 3);
  EXPECT_EQ(song.tone_selector_a(), 0);
}

// The first tempo and key are the song's; a meta event of the wrong size,
// a key beyond the key bytes and a time signature of no beat or of a beat
// shorter than a 32nd mean nothing.
TEST(MidiFileTest, TakesTheFirstTempoAndKeyAndPassesByWhatMeansNothing) {
  const std::string melody = note(0, 62, 480) + note(0, 66, 480) + kEnd;
  auto conductor = [](const std::string& more) {
    return meta(0, 0x03, "Song") + tempo(0, 476190) + more + kEnd;
  };
  const std::string d_major = meta(0, 0x59, std::string("\x02\x00", 2));
  struct Case {
    std::string more;
    std::string same_as;
    Warnings warnings;
  };
  const Case cases[] = {
      {tempo(0, 476190), "", {}},
      {tempo(0, 500000), "", {"the tempo changes after the first are dropped"}},
      {meta(0, 0x51, "\x07\xA1"), "", {}},
      {meta(0, 0x59, std::string("\x08\x00", 2)), "", {}},
      {meta(0, 0x59, std::string("\x02\x00\x00", 3)), "", {}},
      {meta(0, 0x58, std::string("\x00\x02\x18\x08", 4)) +
           meta(0, 0x58, "\x03") + meta(0, 0x58, "\x04\x1F\x18\x08"),
       "",
       {}},
      {d_major + meta(0, 0x59, std::string("\xFD\x00", 2)), d_major, {}},
  };
  for (const Case& c : cases) {
    Imported plain = import_midi(midi_file({conductor(c.same_as), melody}));
    Imported imported = import_midi(midi_file({conductor(c.more), melody}));
    ASSERT_EQ(imported.problem, "");
    EXPECT_EQ(imported.warnings, c.warnings);
    EXPECT_EQ(std::memcmp(imported.bank->image, plain.bank->image, kBankSize),
              0);
  }
  EXPECT_NE(
      std::memcmp(
          import_midi(midi_file({conductor(d_major), melody})).bank->image,
          import_midi(midi_file({conductor(""), melody})).bank->image,
          kBankSize),
      0);
}

// A key signature spells the notes read before it too: after them in
// their track, or in a later track.
TEST(MidiFileTest, SpellsTheNotesBeforeTheFirstKeySignatureByIt) {
  const std::string b_flat = meta(0, 0x59, std::string("\xFE\x00", 2));
  const std::string notes = note(0, 70, 480) + note(0, 63, 480);
  Imported first = import_midi(midi_file({b_flat + notes + kEnd}, 0));
  ASSERT_EQ(first.problem, "");
  // B flat and E flat, which the key spells with no accidental of their
  // own, where a file of no key spells them A sharp and D sharp.
  SongRecord song(*first.bank, 0);
  EXPECT_EQ(song.step(0, 0).note & (kSharpBit | kFlatBit), 0);
  EXPECT_EQ(song.step(0, 1).note & (kSharpBit | kFlatBit), 0);
  const std::string later[] = {
      midi_file({notes + b_flat + kEnd}, 0),
      midi_file({notes + kEnd, b_flat + kEnd}),
  };
  for (const std::string& file : later) {
    Imported imported = import_midi(file);
    ASSERT_EQ(imported.problem, "");
    EXPECT_EQ(std::memcmp(imported.bank->image, first.bank->image, kBankSize),
              0);
  }
  Imported no_key = import_midi(midi_file({notes + kEnd}, 0));
  EXPECT_NE(SongRecord(*no_key.bank, 0).step(0, 0).note, song.step(0, 0).note);
}

struct NameCase {
  const char* title;
  std::string track_name;
  std::string stored;
  Warnings warnings;
};

TEST(MidiFileTest, KeepsANameInTheEncodingThatItIsWrittenIn) {
  const NameCase cases[] = {
      {"UTF-8 by the table", "\u3055\u304F\u3089", to_cp932("さくら"), {}},
      {"code page 932 as it stands",
       to_cp932("さくら"),
       to_cp932("さくら"),
       {}},
      {"ASCII", "Frere Jacques", "Frere Jacques", {}},
      {"bytes of neither as ?",
       "caf\xE9 \xFF",
       "caf? ?",
       {"a byte of the title that is neither UTF-8 nor code page 932 is ?"}},
      {"cut at a character's boundary",
       std::string(94, 'a') + to_cp932("さ"),
       std::string(94, 'a'),
       {}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.title);
    std::string conductor = meta(0, 0x03, c.track_name) + kEnd;
    Imported imported =
        import_midi(midi_file({conductor, note(0, 60, 480) + kEnd}));
    EXPECT_EQ(imported.problem, "");
    EXPECT_EQ(SongRecord(*imported.bank, 0).name(), c.stored);
    EXPECT_EQ(imported.warnings, c.warnings);
  }
}

TEST(MidiFileTest, KeepsAnEmptyPartOfOurLayoutInItsPlace) {
  std::string part_3 = meta(0, 0x03, "Part 3") + note(0, 64, 480, 60, 2) + kEnd;
  Imported imported =
      import_midi(midi_file({kConductor, note(0, 60, 480) + kEnd,
                             meta(0, 0x03, "Part 2") + kEnd, part_3}));
  ASSERT_EQ(imported.problem, "");
  EXPECT_EQ(notes_of(*imported.bank, 0), (Notes{"60 0+1"}));
  EXPECT_EQ(notes_of(*imported.bank, 1), (Notes{}));
  EXPECT_EQ(notes_of(*imported.bank, 2), (Notes{"64 0+1"}));
  // The same tracks after a fifth, as no tonbrel-midi file is: parts 1
  // and 2 are the tracks that hold notes.
  Imported other = import_midi(
      midi_file({kConductor, note(0, 60, 480) + kEnd, kEnd, part_3, kEnd}));
  EXPECT_EQ(notes_of(*other.bank, 1), (Notes{"64 0+1"}));
  // Nor is a part track of two channels: its second channel is part 2.
  Imported two = import_midi(
      midi_file({kConductor, note(0, 60, 480) + note(0, 62, 480, 80, 1) + kEnd,
                 kEnd, part_3}));
  EXPECT_EQ(notes_of(*two.bank, 1), (Notes{"62 1+1"}));
  EXPECT_EQ(notes_of(*two.bank, 2), (Notes{"64 0+1"}));
  // Nor is a file whose first track holds notes.
  Imported first =
      import_midi(midi_file({tempo(0, 476190) + note(0, 67, 480) + kEnd,
                             note(0, 60, 480) + kEnd, kEnd, part_3}));
  EXPECT_EQ(notes_of(*first.bank, 0), (Notes{"67 0+1"}));
  EXPECT_EQ(notes_of(*first.bank, 1), (Notes{"60 0+1"}));
  EXPECT_EQ(notes_of(*first.bank, 2), (Notes{"64 0+1"}));
}

TEST(MidiFileTest, NamesLinesByTrackChannelNameAndProgram) {
  // A track's first name and a channel's first program are its own.
  std::string named = meta(0, 0x03, "Flute\x01\x7F") + event(0, {0xC2, 73}) +
                      meta(0, 0x03, "Oboe") + event(0, {0xC2, 10}) +
                      note(0, 60, 480, 80, 2) + kEnd;
  std::string shift_jis =
      meta(0, 0x03, to_cp932("笛")) + note(0, 62, 480) + kEnd;
  std::vector<std::string> tracks = {kConductor, named};
  tracks.push_back(shift_jis);
  // A name is cut where the message's room for it ends, and a byte of no
  // character is "?".
  tracks.push_back(meta(0, 0x03, "Abcdefghijklmnopqrstuvwxyz") +
                   note(0, 63, 480) + kEnd);
  tracks.push_back(meta(0, 0x03, "x\xFF") + note(0, 64, 480) + kEnd);
  ImportOptions strict;
  strict.strict = true;
  EXPECT_EQ(import_midi(midi_file(tracks), strict).problem,
            "the file has 4 lines and a bank song three parts; choose them "
            "with --lines (1: track 2 channel 3 \"Flute??\" program 74, 2: "
            "track 3 channel 1 \"笛\", 3: track 4 channel 1 "
            "\"Abcdefghijklmnopqrstuvw\", 4: track 5 channel 1 \"x?\")");
  ImportOptions lines;
  lines.line_count = 1;
  lines.lines[0] = 4;
  EXPECT_EQ(notes_of(*import_midi(midi_file(tracks), lines).bank),
            (Notes{"64 0+1"}));
}

TEST(MidiFileTest, RefusesDrumsUnderStrict) {
  ImportOptions strict;
  strict.strict = true;
  std::string struck_again = event(0, {0x90, 60, 80}) +
                             event(960, {0x90, 60, 80}) +
                             event(480, {0x80, 60, 0}) + kEnd;
  std::string drums = note(0, 60, 480) + note(0, 36, 480, 100, 9) + kEnd;
  EXPECT_EQ(import_midi(midi_file({kConductor, drums}), strict).problem,
            "channel 10 holds drums, which a bank part does not play (without "
            "--strict they are left out)");
}

struct HostileCase {
  const char* title;
  std::string file;
  std::string problem;
};

// Each file that no writer should give, refused whole or, where its events
// are whole, read with a warning.
TEST(MidiFileTest, RefusesEachBrokenFileWithWhereItBreaks) {
  std::string header =
      chunk("MThd", big_endian(1, 2) + big_endian(1, 2) + big_endian(480, 2));
  std::string good = note(0, 60, 480) + kEnd;
  // Eight of the longest deltas end 8 ticks before 2^31; a ninth passes it.
  std::string long_times;
  for (int i = 0; i < 9; ++i) long_times += meta(0x0FFFFFFF, 0x01, "");
  std::string long_notes;
  for (int i = 0; i < 9; ++i) {
    long_notes += event(0x0FFFFFFF, {0x90, 60, 80}) + event(0, {0x80, 60, 0});
  }
  long_notes += kEnd;
  // Two-byte deltas, which the common path reads, pass 2^31 at the
  // 131081st event.
  std::string short_deltas = event(16383, {0x90, 60, 0});
  for (int i = 1; i < 131081; ++i) short_deltas += event(16383, {60, 0});
  short_deltas += kEnd;
  const HostileCase cases[] = {
      // Written with their lengths, as the text stops at its first NUL.
      {"a header cut short", std::string("MThd\0\0\0\x06\0\x01", 10),
       "the MIDI file's header is cut short"},
      {"a header's length past the file",
       std::string("MThd\0\0\0\x60\0\x01\0\x01\x01\xE0", 14),
       "the MIDI file's header is cut short"},
      {"a header's length short of its fields",
       std::string("MThd\0\0\0\x04\0\x01\0\x01\x01\xE0", 14),
       "the MIDI file's header is cut short"},
      {"a delta cut short", header + chunk("MTrk", "\x81"),
       "track 1, byte 22: an event is cut short by its track's end"},
      {"a status cut short", header + chunk("MTrk", std::string(1, '\0')),
       "track 1, byte 22: an event is cut short by its track's end"},
      {"a meta event's type cut short",
       header + chunk("MTrk", std::string("\x00\xFF", 2)),
       "track 1, byte 22: an event is cut short by its track's end"},
      {"a status that a file does not hold",
       header + chunk("MTrk", event(0, {0xF1, 1}) + kEnd),
       "track 1, byte 22: a status byte that a MIDI file does not hold"},
      {"a track cut short", header + "MTrk" + big_endian(40, 4) + good,
       "track 1, byte 14: a chunk runs past the file's end"},
      {"a chunk header cut short", header + "MTr",
       "track 1, byte 14: a chunk's header is cut short"},
      {"more tracks promised than held",
       chunk("MThd", big_endian(1, 2) + big_endian(3, 2) + big_endian(480, 2)) +
           chunk("MTrk", good),
       "the MIDI file is cut short: its header promises 3 tracks, and it "
       "holds 1"},
      {"a number of five bytes", header + chunk("MTrk", "\x81\x81\x81\x81\x01"),
       "track 1, byte 22: a variable-length number is longer than four bytes"},
      {"running status with no status", header + chunk("MTrk", event(0, {60})),
       "track 1, byte 22: running status with no status before it"},
      {"running status after a meta event, which ends it",
       header + chunk("MTrk", event(0, {0x90, 60, 80}) + meta(0, 0x01, "") +
                                  event(0, {60, 0})),
       "track 1, byte 30: running status with no status before it"},
      {"a meta event past its track",
       header + chunk("MTrk", std::string("\x00\xFF\x03\x10", 4) + "ab"),
       "track 1, byte 22: a meta event runs past its track's end"},
      {"a system-exclusive message past its track",
       header + chunk("MTrk", std::string("\x00\xF0\x10\x7E", 4)),
       "track 1, byte 22: a system-exclusive message runs past its track's "
       "end"},
      {"an event cut short", header + chunk("MTrk", event(0, {0x90, 60})),
       "track 1, byte 22: an event is cut short by its track's end"},
      {"a data byte with its top bit",
       header + chunk("MTrk", event(0, {0x90, 60, 0x90})),
       "track 1, byte 25: a channel message's data byte is above 127"},
      {"a data byte with its top bit where the common path reads",
       header + chunk("MTrk", event(0, {0x90, 60, 0x90}) + kEnd),
       "track 1, byte 25: a channel message's data byte is above 127"},
      {"a meta event's length cut short",
       header + chunk("MTrk", std::string("\x00\xFF\x01\x81", 4)),
       "track 1, byte 22: an event is cut short by its track's end"},
      {"notes' times past 2^31 ticks", header + chunk("MTrk", long_notes),
       "track 1, byte 110: the track's times pass 2^31 ticks"},
      {"short deltas past 2^31 ticks", header + chunk("MTrk", short_deltas),
       "track 1, byte 524343: the track's times pass 2^31 ticks"},
      {"times past 2^31 ticks", header + chunk("MTrk", long_times),
       "track 1, byte 78: the track's times pass 2^31 ticks"},
      {"SMPTE frames", midi_file({good}, 1, 0xE728),
       "the MIDI file is timed in SMPTE frames, not in ticks a quarter; only "
       "files timed in quarters are read"},
      {"0 ticks a quarter", midi_file({good}, 1, 0),
       "the MIDI file's header gives 0 ticks a quarter"},
      {"format 2", midi_file({good}, 2),
       "the MIDI file is of format 2 or later (songs of their own); only "
       "formats 0 and 1 are read"},
      {"no track", midi_file({}), "the MIDI file holds no track"},
      {"a tempo of no time", midi_file({tempo(0, 0) + good}),
       "a tempo event gives no time to a quarter"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.title);
    Imported imported = import_midi(c.file);
    EXPECT_EQ(imported.problem, c.problem);
    EXPECT_EQ(notes_of(*imported.bank), Notes{});
  }
}

// Every other kind of event is passed by, on the common path and the long
// one alike: program changes, pressure, controls and bends with running
// status among the notes, and system-exclusive messages of both kinds.
TEST(MidiFileTest, PassesByEveryEventThatIsNoNote) {
  std::string notes = note(0, 60, 480) + note(0, 62, 480) + kEnd;
  std::string busy =
      event(0, {0xC0, 5}) + event(0, {0xD0, 40}) + event(0, {0x90, 60, 80}) +
      event(0, {0xB0, 7, 100}) + event(0, {0xE0, 0, 64}) + event(0, {0, 65}) +
      std::string("\x00\xF0\x02\x7E\xF7", 5) +
      std::string("\x00\xF7\x01\x7F", 4) + event(480, {0x80, 60, 0}) +
      event(0, {0xA0, 62, 30}) + note(0, 62, 480) + event(0, {0xD0, 10}) + kEnd;
  Imported plain = import_midi(midi_file({kConductor, notes}));
  Imported imported = import_midi(midi_file({kConductor, busy}));
  ASSERT_EQ(imported.problem, "");
  EXPECT_EQ(notes_of(*imported.bank), (Notes{"60 0+1", "62 1+1"}));
  EXPECT_EQ(notes_of(*imported.bank), notes_of(*plain.bank));
}

TEST(MidiFileTest, ReadsRunningStatusAtATracksEnd) {
  // The last events are too short for the common path: running status
  // there is read the long way.
  std::string track = event(0, {0x90, 60, 80}) + event(480, {60, 0});
  Imported imported = import_midi(midi_file({kConductor, track}));
  EXPECT_EQ(imported.problem, "");
  EXPECT_EQ(notes_of(*imported.bank), (Notes{"60 0+1"}));
}

TEST(MidiFileTest, ReadsAgainTheLinesItTakesWhereTheNotesDidNotFit) {
  // Five tracks of 1700 quarters each: more notes than the room holds,
  // and more steps than a part; the song holds the first three tracks'
  // first 64 measures.
  std::vector<std::string> tracks = {kConductor};
  for (int track = 0; track < 5; ++track) {
    std::string notes;
    for (int i = 0; i < 1700; ++i) notes += note(0, 60 + track, 480);
    tracks.push_back(notes + kEnd);
  }
  Imported imported = import_midi(midi_file(tracks));
  EXPECT_EQ(imported.problem, "");
  EXPECT_EQ(imported.warnings,
            (Warnings{"the file has 5 lines and a bank song three parts: the "
                      "song leaves out 4: track 5 channel 1, 5: track 6 "
                      "channel 1 (--lines chooses others)",
                      "the song holds measures 1\u201364 of 425"}));
  for (int part = 0; part < kPartCount; ++part) {
    Notes notes = notes_of(*imported.bank, part);
    ASSERT_EQ(notes.size(), 256u);
    EXPECT_EQ(notes.back(), std::to_string(60 + part) + " 255+1");
  }
}

TEST(MidiFileTest, RefusesMoreLinesThanTheImportCanTellApart) {
  std::vector<std::string> tracks;
  for (int track = 0; track < 33; ++track) {
    tracks.push_back(note(0, 60, 480) + kEnd);
  }
  EXPECT_EQ(import_midi(midi_file(tracks)).problem,
            "the MIDI file has more than 32 lines (tracks and channels that "
            "hold notes), more than the import can tell apart");
}

TEST(MidiFileTest, SkipsUnknownChunksAndReadsATrackWithNoEnd) {
  std::string header = chunk(
      "MThd", big_endian(1, 2) + big_endian(1, 2) + big_endian(480, 2) + "xy");
  Imported skipped = import_midi(header + chunk("XFIH", "whatever") +
                                 chunk("MTrk", note(0, 60, 480) + kEnd));
  EXPECT_EQ(skipped.problem, "");
  EXPECT_EQ(notes_of(*skipped.bank), (Notes{"60 0+1"}));
  Imported unended = import_midi(header + chunk("MTrk", note(0, 60, 480)));
  EXPECT_EQ(unended.problem, "");
  EXPECT_EQ(notes_of(*unended.bank), (Notes{"60 0+1"}));
  EXPECT_EQ(unended.warnings, (Warnings{"track 1 has no end-of-track event"}));
}

TEST(MidiFileTest, EndsTheSongAtTheLastTracksEndAndCountsMeasuresByItsTime) {
  // Five quarters of notes in a track that ends after eight: the closing
  // rests stay, past the end of measure 2 of 3/4, which holds the last
  // note; measure 2 alone holds that note.
  std::string conductor = tempo(0, 476190) +
                          meta(0, 0x58, std::string("\x03\x02\x18\x08", 4)) +
                          kEnd;
  std::string notes = note(0, 60, 479) + note(1, 62, 479) + note(1, 64, 479) +
                      note(481, 65, 479) + meta(1441, 0x2F, "");
  Imported whole = import_midi(midi_file({conductor, notes}));
  EXPECT_EQ(whole.problem, "");
  EXPECT_EQ(SongRecord(*whole.bank, 0).step_count(), 8);
  Imported measure =
      import_midi(midi_file({conductor, notes}), measure_only("2"));
  EXPECT_EQ(measure.problem, "");
  EXPECT_EQ(notes_of(*measure.bank), (Notes{"65 1+1"}));
  EXPECT_EQ(SongRecord(*measure.bank, 0).step_count(), 3);
}

// Time signatures count in time order whatever track holds them, a change
// ends the measure before it, and the last measure that the score can
// hold runs to the song's end.
TEST(MidiFileTest, CountsMeasuresByEachTimeSignatureInTimeOrder) {
  // 3/4 from the start, and 2/4 from tick 1200, in the middle of measure
  // 1: measure 2 is ticks 1200 to 2160.
  std::string conductor = tempo(0, 476190) + time_signature(1200, 2, 2) + kEnd;
  std::string notes = time_signature(0, 3, 2) + note(0, 60, 1200) +
                      note(0, 62, 480) + note(0, 64, 480) + note(0, 65, 480) +
                      kEnd;
  Imported measure =
      import_midi(midi_file({conductor, notes}), measure_only("2"));
  EXPECT_EQ(measure.problem, "");
  EXPECT_EQ(notes_of(*measure.bank), (Notes{"62 0+1", "64 1+1"}));
  // A note more than 4096 measures of 4/4 in: the 4096th, the last that
  // the score holds, runs on to hold it.
  std::string far = note(0, 60, 480) + note(4102 * 1920, 62, 480) + kEnd;
  Imported held =
      import_midi(midi_file({kConductor, far}), measure_only("4096"));
  EXPECT_EQ(held.problem, "");
  EXPECT_EQ(notes_of(*held.bank), (Notes{"62 29+1"}));
}

// A refused note is named by the measure that holds its onset, whatever
// its line, by each time signature.
TEST(MidiFileTest, NamesTheMeasureOfTheNoteThatItRefuses) {
  // 3/4 from the start and 2/4 from tick 1200: measure 2 is ticks 1200 to
  // 2160, measure 3 from 2160 on.
  std::string conductor =
      tempo(0, 476190) + time_signature(0, 3, 2) + time_signature(1200, 2, 2);
  const std::string kOctaves = "a bank's notes are in octaves 1 to 8";
  struct Case {
    std::string first_line;
    std::string second_line;
    ImportOptions options;
    std::string problem;
  } cases[] = {
      {note(0, 0, 480),
       "",
       {},
       "measure 1: a note is in octave -1; " + kOctaves},
      {note(960, 127, 480),
       "",
       {},
       "measure 1: a note is in octave 9; " + kOctaves},
      {note(1200, 127, 480),
       "",
       {},
       "measure 2: a note is in octave 9; " + kOctaves},
      {note(0, 60, 2160) + note(0, 127, 480),
       "",
       {},
       "measure 3: a note is in octave 9; " + kOctaves},
      {note(0, 60, 480),
       note(2000, 0, 480),
       {},
       "measure 2: a note is in octave -1; " + kOctaves},
      {note(0, 60, 480) + note(4102 * 1920, 127, 480),
       "",
       {},
       "measure 4096: a note is in octave 9; " + kOctaves},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tracks = {conductor + kEnd, c.first_line + kEnd};
    if (!c.second_line.empty()) tracks.push_back(c.second_line + kEnd);
    EXPECT_EQ(import_midi(midi_file(tracks), c.options).problem, c.problem)
        << c.problem;
  }
  ImportOptions strict;
  strict.strict = true;
  std::string chord = event(1300, {0x90, 60, 80}) + event(0, {0x90, 64, 80}) +
                      event(480, {0x80, 60, 0}) + event(0, {0x80, 64, 0});
  EXPECT_EQ(
      import_midi(midi_file({conductor + kEnd, chord + kEnd}), strict).problem,
      "measure 2: a chord is more than a bank part plays (--top-note keeps its "
      "highest note)");
}

// The fast path takes the statuses of two data bytes by their high bits:
// each channel message but a program change and a channel's pressure.
TEST(MidiFileTest, KnowsEachStatusOfTwoDataBytes) {
  for (int status = 0; status < 256; ++status) {
    bool channel = status >= 0x80 && status < 0xF0;
    bool one_byte = (status >= 0xC0 && status < 0xE0);
    EXPECT_EQ(is_two_byte_message(static_cast<std::uint8_t>(status)),
              channel && !one_byte)
        << status;
  }
}

}  // namespace
}  // namespace tonbrel
