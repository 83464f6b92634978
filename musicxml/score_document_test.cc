/*
 * Builds scores from small banks made in memory and checks the XML as text, with regular
 * expressions and searches in place of an XML parser. The document_of helpers give a whole score
 * and part_of cuts one part from it; texts_of and music_of reduce either to short lists that a
 * test can state in full. Most tests set one property of a song and look at the elements it
 * changes. The last test needs no stored answers: it holds each score against the MIDI file built
 * from the same record, so the two writers must agree on the notes.
 */
#include "musicxml/score_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bank/volume.h"
#include "midi/song_file.h"
#include "tests/support/bank_builder.h"
#include "tests/support/hostile_banks.h"
#include "tests/support/score_notes.h"
#include "tests/support/spelling_bank.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// The text is returned as a string of its own because the document it is taken from is destroyed
// on return.
std::string document_of(const SongBank& bank, int song_index) {
  auto document = std::make_unique<DocumentText>();
  build_score_document(SongRecord(bank, song_index), *document);
  return std::string(document->bytes());
}

// The bank that the builder makes is a temporary; it lives until the end of the full expression,
// which is just long enough for the call that reads it.
std::string document_of(const BankBuilder& builder, int song_index = 0) {
  return document_of(*builder.song_bank(), song_index);
}

// The text of every `<name>` element of `text`, in order.
std::vector<std::string> texts_of(const std::string& text,
                                  const std::string& name) {
  // The pattern finds only elements without attributes or child elements, and it returns their
  // text still escaped. The name goes into the pattern as it is, so it must hold no character that
  // is special in a regular expression.
  std::regex element("<" + name + ">([^<]*)</" + name + ">");
  std::vector<std::string> texts;
  for (std::sregex_iterator it(text.begin(), text.end(), element), end;
       it != end; ++it) {
    texts.push_back((*it)[1]);
  }
  return texts;
}

// Parts count from 0 here but from 1 in the document, so part 0 is looked up as P1. The result
// begins with the opening tag and stops before the closing one. A part that is not there makes
// substr throw, which fails the test.
std::string part_of(const std::string& document, int part) {
  std::string open = "<part id=\"P" + std::to_string(part + 1) + "\">";
  std::size_t start = document.find(open);
  return document.substr(start, document.find("</part>", start) - start);
}

// The demo bank, read from a copy of the source tree's.
std::unique_ptr<SongBank> demo_bank() {
  TempDir dir;
  std::string bytes = read_file(dir.demo_bank());
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, bytes.data(), kBankSize);
  return bank;
}

// The whole text counts here, so a change of white space or element order fails this test even
// where the others, which search for pieces, still pass.
TEST(ScoreDocumentTest, WritesTheDemoTwinkleScoreByteForByte) {
  EXPECT_EQ(document_of(*demo_bank(), 1), expected_file("twinkle.musicxml"));
}

TEST(ScoreDocumentTest, TitlesTheWorkWithTheNameDecodedAndEscaped) {
  struct Case {
    std::string name;
    std::string title;
  };
  // A lead byte that forms no character costs only itself: 0x81 before a space gives U+FFFD and
  // keeps the space, and 0x85 0x40 gives U+FFFD and then @. Half-width katakana stay half-width.
  // Tab, line feed and carriage return become numeric references, which an XML parser does not
  // normalize as it does the raw characters. 0x01 and 0x1F are not allowed in XML 1.0 and are
  // replaced, while 0x7F is allowed and stays.
  const Case kCases[] = {
      {"Twinkle", "Twinkle"},
      {"\x83\x70\x81\x5B\x83\x67", "パート"},
      {"\xCC\xA7\xB1", "ﾌｧｱ"},
      {"\x5C\x7E", "\\~"},
      {"<&>\"'", "&lt;&amp;&gt;&quot;&#39;"},
      {"a]]>b", "a]]&gt;b"},
      {"\r\n\t", "&#13;&#10;&#9;"},
      {"\x01\x1F\x7F", "\uFFFD\uFFFD\x7F"},
      {"\x80\xA0\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\x81 \x85\x40", "\uFFFD \uFFFD@"},
      {"\x83", "\uFFFD"},
  };
  for (const Case& c : kCases) {
    BankBuilder bank;
    bank.song(0).name(c.name);
    std::string document = document_of(bank);
    EXPECT_EQ(texts_of(document, "work-title"),
              std::vector<std::string>{c.title})
        << c.name;
    // An XML parser turns a raw carriage return into a line feed, so one may appear only as a
    // reference.
    EXPECT_EQ(document.find('\r'), std::string::npos) << c.name;
  }
}

TEST(ScoreDocumentTest, ASongWithoutANameHasNoWork) {
  BankBuilder bank;
  EXPECT_EQ(document_of(bank).find("<work>"), std::string::npos);
}

TEST(ScoreDocumentTest, KeepsTheBanksOwnCodesAsMiscellaneousFields) {
  BankBuilder bank = hostile_banks()[0].bank;  // every byte 0xFF
  // These calls overwrite some of the 0xFF bytes, so that set and unset codes are seen side by
  // side. The untouched tempo and volume codes read as -1 because they are signed, the key bytes
  // as 255 because they are not. The builder counts parts from 0 and the field names from 1:
  // volume_code(1, 2) appears as volume-code-2=2.
  bank.song(0).step_count(-32768).tone_selectors(5, -7).volume_code(1, 2);
  std::string document = document_of(bank);
  // Only whole decimal numbers match; a field with any other value would be missing from the list
  // and fail the comparison, which also fixes the order.
  std::regex field("<miscellaneous-field name=\"([a-z0-9-]+)\">(-?[0-9]+)<");
  std::vector<std::string> fields;
  for (std::sregex_iterator it(document.begin(), document.end(), field), end;
       it != end; ++it) {
    fields.push_back((*it)[1].str() + "=" + (*it)[2].str());
  }
  EXPECT_EQ(fields, (std::vector<std::string>{
                        "tonbrel-tempo-code=-1", "tonbrel-tone-selector-a=5",
                        "tonbrel-tone-selector-b=-7", "tonbrel-sharp-bits=255",
                        "tonbrel-flat-bits=255", "tonbrel-volume-code-1=-1",
                        "tonbrel-volume-code-2=2", "tonbrel-volume-code-3=-1",
                        "tonbrel-step-count=-32768"}));
}

TEST(ScoreDocumentTest, NamesThreePartsOnThreeChannelsEvenWhenEmpty) {
  BankBuilder bank;
  std::string document = document_of(bank);
  EXPECT_EQ(texts_of(document, "part-name"),
            (std::vector<std::string>{"パート 1", "パート 2", "パート 3"}));
  EXPECT_EQ(texts_of(document, "midi-channel"),
            (std::vector<std::string>{"1", "2", "3"}));
  // A part without steps still gets one full bar: a single whole rest of duration 4, so one unit
  // of duration is a quarter note.
  for (int part = 0; part < kPartCount; ++part) {
    std::string music = part_of(document, part);
    EXPECT_EQ(texts_of(music, "duration"), std::vector<std::string>{"4"});
    EXPECT_NE(music.find("<rest/>"), std::string::npos);
    EXPECT_EQ(texts_of(music, "type"), std::vector<std::string>{"whole"});
  }
}

TEST(ScoreDocumentTest, WritesTheKeySignatureThatTheKeyBytesForm) {
  struct Case {
    std::uint8_t sharp_bits;
    std::uint8_t flat_bits;
    std::string fifths;
  };
  // Only the low five bits of each byte count: 0xE4 with 0xE0 reads as 0x04 with 0x00 and gives
  // one sharp. Bits that form no signature give 0, as 0x01 does alone, and so does 0x01 with 0x10,
  // although 0x10 alone is one flat.
  const Case kCases[] = {
      {0x00, 0x00, "0"},  {0x04, 0x00, "1"},  {0x1F, 0x00, "5"},
      {0x00, 0x10, "-1"}, {0x00, 0x1F, "-5"}, {0xE4, 0xE0, "1"},
      {0x01, 0x00, "0"},  {0x01, 0x10, "0"},  {0xFF, 0xFF, "0"},
  };
  for (const Case& c : kCases) {
    BankBuilder bank;
    bank.song(0).key_signature(c.sharp_bits, c.flat_bits);
    // All three parts must state the same key. The message widens the bytes to int, since a
    // uint8_t would print as a character.
    EXPECT_EQ(texts_of(document_of(bank), "fifths"),
              std::vector<std::string>(3, c.fifths))
        << int{c.sharp_bits} << " " << int{c.flat_bits};
  }
}

TEST(ScoreDocumentTest, MarksTheTempoInPartOneOnly) {
  BankBuilder bank;
  bank.song(0).tempo_code(8);
  bank.song(1).tempo_code(9);
  std::string known = document_of(bank, 0);
  EXPECT_EQ(texts_of(known, "per-minute"), std::vector<std::string>{"188"});
  EXPECT_NE(part_of(known, 0).find("<sound tempo=\"188\"/>"),
            std::string::npos);
  // Code 9 has no known tempo, so no metronome mark is printed, but playback is still told 120.
  std::string unknown = document_of(bank, 1);
  EXPECT_EQ(unknown.find("<metronome>"), std::string::npos);
  EXPECT_NE(part_of(unknown, 0).find("<sound tempo=\"120\"/>"),
            std::string::npos);
  for (int part = 1; part < kPartCount; ++part) {
    EXPECT_EQ(part_of(known, part).find("tempo="), std::string::npos);
  }
}

TEST(ScoreDocumentTest, SetsEachPartsDynamicsFromItsVelocity) {
  struct Case {
    int volume_code;
    std::string dynamics;
  };
  // MusicXML gives dynamics as a percentage of a forte velocity of 90, so 111.11 stands for 100,
  // 88.89 for 80 and 66.67 for 60. Codes outside 1 to 3 sound like code 2.
  const Case kCases[] = {
      {1, "111.11"}, {2, "88.89"}, {3, "66.67"}, {0, "88.89"}, {-1, "88.89"}};
  for (const Case& c : kCases) {
    BankBuilder bank;
    bank.song(0).volume_code(2, c.volume_code);
    EXPECT_NE(part_of(document_of(bank), 2)
                  .find("<sound dynamics=\"" + c.dynamics + "\"/>"),
              std::string::npos)
        << c.volume_code;
  }
}

TEST(ScoreDocumentTest, ChoosesABassClefForAPartMostlyBelowMiddleC) {
  struct Case {
    std::string melody;
    std::string sign;
  };
  // The sounding pitch decides, not the written octave: dob4 sounds as si3 and counts as below
  // middle C, si#3 sounds as do4 and does not. One low note out of two is not enough for a bass
  // clef; two out of three are.
  const Case kCases[] = {
      {"do4:1", "G"},       {"si3:1", "F"},
      {"si3:1 do4:1", "G"}, {"si3:1 so2:1 do4:1", "F"},
      {"dob4:1", "F"},      {"si#3:1 r:2 si#3:1", "G"},
  };
  for (const Case& c : kCases) {
    BankBuilder bank;
    bank.song(0).melody(0, c.melody);
    EXPECT_EQ(texts_of(part_of(document_of(bank), 0), "sign"),
              std::vector<std::string>{c.sign})
        << c.melody;
  }
}

// Each note of a part as "step alter octave duration accidental lyric",
// its ties as "tie:stop,start", a rest as "rest duration", and a bar line
// as "|".
std::vector<std::string> music_of(const std::string& part) {
  std::vector<std::string> music;
  // The lookahead ends a note at its first closing tag, where a greedy match would run on to the
  // last one. The class of white space and non-white space is needed because a dot does not match
  // line ends.
  std::regex item(
      "<measure number=\"([0-9]+)\">|<note>((?:(?!</note>)[\\s\\S])*)</note>");
  for (std::sregex_iterator it(part.begin(), part.end(), item), end; it != end;
       ++it) {
    if ((*it)[1].matched) {
      // Measure 1 adds nothing, so a bar line stands only between measures.
      if ((*it)[1] != "1") music.push_back("|");
      continue;
    }
    std::string note = (*it)[2];
    // A missing element reads as "-", which keeps every field in its place.
    auto text = [&note](const std::string& name) {
      std::vector<std::string> texts = texts_of(note, name);
      return texts.empty() ? std::string("-") : texts[0];
    };
    std::string ties;
    // Each tie adds one ~ whatever its direction, so "4~~" is a piece tied on both sides. A single
    // ~ does not tell a start from a stop.
    if (note.find("<tie type=\"stop\"/>") != std::string::npos) ties += "~";
    if (note.find("<tie type=\"start\"/>") != std::string::npos) ties += "~";
    if (note.find("<rest/>") != std::string::npos) {
      music.push_back("rest " + text("duration"));
    } else {
      music.push_back(text("step") + " " + text("alter") + " " +
                      text("octave") + " " + text("duration") + ties + " " +
                      text("accidental") + " " + text("text"));
    }
  }
  return music;
}

TEST(ScoreDocumentTest, SpellsAsTheSheetAndShowsAccidentalsByTheBarRule) {
  std::unique_ptr<SongBank> bank = spelling_bank().song_bank();
  struct Case {
    int song;
    int part;
    std::vector<std::string> music;
  };
  // An accidental holds for its own octave until the bar line. In bar 2 of song 0, mi sharp is
  // marked, the plain mi after it needs a natural and the next needs nothing; in bar 3 the flat on
  // C5 leaves C4 unmarked. Songs 1 and 2 have altered notes that the key already covers, so they
  // open unmarked. Song 4 cuts notes at bar lines, with the lyric on the first piece only, and
  // fills its shorter parts with rests up to the same six bars.
  const Case kCases[] = {
      {0,
       0,
       {"E 1 4 1 sharp ミ", "B 1 4 1 sharp シ", "C -1 5 1 flat ド",
        "F -1 4 1 flat ﾌｧ", "|", "E 1 4 1 sharp ミ", "E - 4 1 natural ミ",
        "E - 4 2 - ミ", "|", "C -1 5 1 flat ド", "C - 5 1 natural ド",
        "B 1 3 1 sharp シ", "C - 4 1 - ド"}},
      {0,
       1,
       {"F - 3 1 - ﾌｧ", "F -1 3 1 flat ﾌｧ", "F -1 3 1 - ﾌｧ",
        "F - 3 1 natural ﾌｧ", "|", "E 1 2 4 sharp ミ", "|", "rest 4"}},
      {1,
       0,
       {"B -1 4 1 - シ", "B 1 4 1 sharp シ", "B -1 4 1 flat シ",
        "B -1 4 1 - シ", "|", "B -1 5 2 - シ", "E - 4 2 - ミ", "|",
        "B 1 4 4 sharp シ"}},
      {2,
       0,
       {"F 1 4 1 - ﾌｧ", "F 1 4 1 - ﾌｧ", "F 1 4 1 - ﾌｧ", "E - 4 1 - ミ", "|",
        "F 1 5 2 - ﾌｧ", "G - 4 2 - ソ"}},
      {3,
       0,
       {"C 1 4 1 sharp ド", "D - 4 1 - レ", "B -1 4 1 flat シ", "C 1 4 1 - ド",
        "|", "B -1 4 1 flat シ", "C 1 5 3 sharp ド"}},
      {4,
       0,
       {"C - 4 4~ - ド", "|", "C - 4 2~ - -", "rest 2", "|", "rest 1",
        "D - 4 3~ - レ", "|", "D - 4 4~ - -", "|", "E - 4 1 - ミ", "rest 1",
        "F - 4 2~ - ﾌｧ", "|", "F - 4 3~ - -", "rest 1"}},
      {4,
       1,
       {"rest 4", "|", "rest 1", "G - 4 3~ - ソ", "|", "G - 4 4~~ - -", "|",
        "G - 4 4~ - -", "|", "rest 4", "|", "rest 4"}},
      {4,
       2,
       {"A - 4 3 - ラ", "rest 1", "|", "rest 4", "|", "rest 4", "|", "rest 4",
        "|", "rest 4", "|", "rest 4"}},
  };
  for (const Case& c : kCases) {
    std::string document = document_of(*bank, c.song);
    EXPECT_EQ(music_of(part_of(document, c.part)), c.music)
        << "song " << c.song << " part " << c.part;
  }
}

TEST(ScoreDocumentTest, TiesThePiecesOfANoteBothWays) {
  BankBuilder bank;
  // The note starts on the fourth quarter of bar 1, so the bar line cuts it into 1 and 1, and a
  // rest of 3 fills bar 2.
  bank.song(0).melody(0, "r:3 do4:2");
  std::string part = part_of(document_of(bank), 0);
  EXPECT_EQ(texts_of(part, "duration"),
            (std::vector<std::string>{"3", "1", "1", "3"}));
  std::regex tied("<tied type=\"(start|stop)\"/>");
  std::vector<std::string> ties;
  for (std::sregex_iterator it(part.begin(), part.end(), tied), end; it != end;
       ++it) {
    ties.push_back((*it)[1]);
  }
  EXPECT_EQ(ties, (std::vector<std::string>{"start", "stop"}));
  EXPECT_EQ(texts_of(part, "type"),
            (std::vector<std::string>{"half", "quarter", "quarter", "half"}));
  // A length of 3 is a half note with a dot. The dot must follow the type on the next line after
  // eight spaces, so this check depends on the indentation too.
  EXPECT_EQ(part.find("<dot/>"), part.find("<type>half</type>") +
                                     std::string("<type>half</type>\n").size() +
                                     std::string("        ").size());
}

// The MIDI file and the score of a song sound the same notes.
void expect_same_notes_as_the_midi_file(const SongBank& bank,
                                        const std::string& title) {
  auto midi = std::make_unique<MidiBytes>();
  for (int k = 0; k < kSongCount; ++k) {
    // The trace names the bank and the song, because one failing comparison in this loop would not
    // tell them.
    SCOPED_TRACE(title + " song " + std::to_string(k));
    midi->clear();
    build_song_file(SongRecord(bank, k), *midi);
    std::string document = document_of(bank, k);
    EXPECT_EQ(notes_of_musicxml(document), notes_of_midi_file(midi->bytes()));
    EXPECT_EQ(document.find('\r'), std::string::npos);
    // The closing tag and its line feed must be the very last bytes, so a score that was cut short
    // fails here.
    EXPECT_EQ(document.rfind("</score-partwise>\n"),
              document.size() - std::string("</score-partwise>\n").size());
  }
}

TEST(ScoreDocumentTest, SoundsTheMidiFilesNotesForEveryBank) {
  expect_same_notes_as_the_midi_file(*demo_bank(), "demo");
  expect_same_notes_as_the_midi_file(*spelling_bank().song_bank(), "spelling");
  for (HostileBank& hostile : hostile_banks()) {
    expect_same_notes_as_the_midi_file(*hostile.bank.song_bank(),
                                       hostile.title);
  }
}

}  // namespace
}  // namespace tonbrel
