// The XML of the measures, each piece written once, and the most bytes
// that a measure and a part's measures can take, worked out from the same
// pieces so that the document's buffer is proven large enough.

#ifndef TONBREL_MUSICXML_MEASURE_TEXTS_H_
#define TONBREL_MUSICXML_MEASURE_TEXTS_H_

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "bank/cp932.h"
#include "bank/song_bank.h"
#include "bank/words.h"
#include "musicxml/document_text.h"
#include "util/room_text.h"
#include "util/utf8.h"

namespace tonbrel::measure_texts {

using std::string_view;

inline constexpr int kStepsPerBar = 4;
inline constexpr int kLargestBarCount = kStepsPerPart / kStepsPerBar;

inline constexpr string_view kPartOpen = "  <part id=\"P";
inline constexpr string_view kPartOpenEnd = "\">\n";
inline constexpr string_view kPartClose = "  </part>\n";
inline constexpr string_view kMeasureOpen = "    <measure number=\"";
inline constexpr string_view kMeasureOpenEnd = "\">\n";
inline constexpr string_view kMeasureClose = "    </measure>\n";

// The bar line before measure 2 to 64: one measure closed, the next open.
inline constexpr std::size_t kBarLineRoom = 48;
using BarLineText = RoomText<kBarLineRoom>;

struct BarLines {
  consteval BarLines() {
    for (int number = 2; number <= kLargestBarCount; ++number) {
      const char digits[] = {static_cast<char>('0' + number / 10),
                             static_cast<char>('0' + number % 10)};
      string_view text(digits + (number < 10), number < 10 ? 1 : 2);
      before_measure[number] = room_text<kBarLineRoom>(
          {kMeasureClose, kMeasureOpen, text, kMeasureOpenEnd});
    }
  }
  BarLineText before_measure[kLargestBarCount + 1];
};
inline constexpr BarLines kBarLines;

inline constexpr string_view kAttributesOpen =
    "      <attributes>\n"
    "        <divisions>1</divisions>\n"
    "        <key>\n"
    "          <fifths>";
inline constexpr string_view kAttributesTime =
    "</fifths>\n"
    "        </key>\n"
    "        <time>\n"
    "          <beats>4</beats>\n"
    "          <beat-type>4</beat-type>\n"
    "        </time>\n";
inline constexpr string_view kTrebleClef =
    "        <clef>\n"
    "          <sign>G</sign>\n"
    "          <line>2</line>\n"
    "        </clef>\n"
    "      </attributes>\n";
inline constexpr string_view kBassClef =
    "        <clef>\n"
    "          <sign>F</sign>\n"
    "          <line>4</line>\n"
    "        </clef>\n"
    "      </attributes>\n";
inline constexpr string_view kMetronomeOpen =
    "      <direction placement=\"above\">\n"
    "        <direction-type>\n"
    "          <metronome>\n"
    "            <beat-unit>quarter</beat-unit>\n"
    "            <per-minute>";
inline constexpr string_view kMetronomeSound =
    "</per-minute>\n"
    "          </metronome>\n"
    "        </direction-type>\n"
    "        <sound tempo=\"";
inline constexpr string_view kMetronomeClose =
    "\"/>\n"
    "      </direction>\n";
inline constexpr string_view kTempoSound = "      <sound tempo=\"";
inline constexpr string_view kSoundClose = "\"/>\n";
// A part's volume, as a mark that notation programs keep and as the sound
// that players play: the mark's element comes between the two halves.
inline constexpr string_view kDynamicsOpen =
    "      <direction placement=\"below\">\n"
    "        <direction-type>\n"
    "          <dynamics>\n"
    "            <";
inline constexpr string_view kDynamicsSound =
    "/>\n"
    "          </dynamics>\n"
    "        </direction-type>\n"
    "        <sound dynamics=\"";
inline constexpr string_view kDynamicsClose =
    "\"/>\n"
    "      </direction>\n";
// The marks of the volume codes 1 to 3 (a code that names no volume plays
// as the middle one); the import reads each back as its code.
inline constexpr string_view kVolumeMarks[] = {"f", "mf", "p"};
inline constexpr string_view kMiddleVolumeMark = "mf";

// A note or rest is four texts, each from a table made when the program is
// compiled: its head (the rest, or the pitch), its duration with its ties
// and type, its accidental, and its tail (the notations of its ties, its
// lyric and its end).
inline constexpr std::size_t kHeadRoom = 128;
inline constexpr std::size_t kDurationRoom = 160;
inline constexpr std::size_t kAccidentalRoom = 48;
inline constexpr std::size_t kTailRoom = 240;
using HeadText = RoomText<kHeadRoom>;
using DurationText = RoomText<kDurationRoom>;
using AccidentalText = RoomText<kAccidentalRoom>;
using TailText = RoomText<kTailRoom>;

inline constexpr int kAlterationCount = 3;  // -1, 0 and +1
inline constexpr int kOctaveCount = kHighestOctave - kLowestOctave + 1;
inline constexpr int kHeadCount =
    1 + (kNoteNumberSlots - 1) * kAlterationCount * kOctaveCount;

// 0 for a rest; else the pitch's place among the heads.
constexpr int head_index(int note_number, int alteration, int octave) {
  return 1 +
         ((note_number - 1) * kAlterationCount + alteration + 1) *
             kOctaveCount +
         octave - kLowestOctave;
}

inline constexpr string_view kLetters[kNoteNumberSlots] = {"",  "C", "D", "E",
                                                           "F", "G", "A", "B"};
inline constexpr string_view kAlterations[kAlterationCount] = {"-1", "", "1"};
inline constexpr string_view kDigits[] = {"0", "1", "2", "3", "4",
                                          "5", "6", "7", "8", "9"};

consteval HeadText pitch_head(int note_number, int alteration, int octave) {
  string_view alter = kAlterations[alteration + 1];
  return room_text<kHeadRoom>(
      {"      <note>\n        <pitch>\n          <step>", kLetters[note_number],
       "</step>\n", alter.empty() ? "" : "          <alter>", alter,
       alter.empty() ? "" : "</alter>\n", "          <octave>", kDigits[octave],
       "</octave>\n        </pitch>\n"});
}

struct Heads {
  consteval Heads() {
    by_index[0] = room_text<kHeadRoom>({"      <note>\n        <rest/>\n"});
    for (int number = 1; number < kNoteNumberSlots; ++number) {
      for (int alteration = -1; alteration <= 1; ++alteration) {
        for (int octave = kLowestOctave; octave <= kHighestOctave; ++octave) {
          by_index[head_index(number, alteration, octave)] =
              pitch_head(number, alteration, octave);
        }
      }
    }
  }
  HeadText by_index[kHeadCount];
};
inline constexpr Heads kHeads;

// The type and dots of a piece of 1 to 4 steps.
inline constexpr string_view kTypes[kStepsPerBar + 1] = {
    "",
    "        <type>quarter</type>\n",
    "        <type>half</type>\n",
    "        <type>half</type>\n        <dot/>\n",
    "        <type>whole</type>\n",
};

consteval DurationText duration_text(int piece, bool tie_stop, bool tie_start) {
  return room_text<kDurationRoom>(
      {"        <duration>", kDigits[piece], "</duration>\n",
       tie_stop ? "        <tie type=\"stop\"/>\n" : "",
       tie_start ? "        <tie type=\"start\"/>\n" : "",
       "        <voice>1</voice>\n", kTypes[piece]});
}

// By piece of 1 to 4 steps, then whether a tie stops and whether one
// starts on it.
struct Durations {
  consteval Durations() {
    for (int piece = 1; piece <= kStepsPerBar; ++piece) {
      for (int stop = 0; stop < 2; ++stop) {
        for (int start = 0; start < 2; ++start) {
          by_piece[piece][stop][start] = duration_text(piece, stop, start);
        }
      }
    }
  }
  DurationText by_piece[kStepsPerBar + 1][2][2];
};
inline constexpr Durations kDurations;

// None, then the signs for the alterations -1, 0 and +1.
inline constexpr AccidentalText kAccidentals[1 + kAlterationCount] = {
    room_text<kAccidentalRoom>({""}),
    room_text<kAccidentalRoom>({"        <accidental>flat</accidental>\n"}),
    room_text<kAccidentalRoom>({"        <accidental>natural</accidental>\n"}),
    room_text<kAccidentalRoom>({"        <accidental>sharp</accidental>\n"}),
};

consteval TailText tail_text(bool tied_stop, bool tied_start, int note_number) {
  bool tied = tied_stop || tied_start;
  bool sung = note_number != kNoNote;
  Utf8Word syllable = utf8_word(kNoteNames[note_number]);
  return room_text<kTailRoom>(
      {tied ? "        <notations>\n" : "",
       tied_stop ? "          <tied type=\"stop\"/>\n" : "",
       tied_start ? "          <tied type=\"start\"/>\n" : "",
       tied ? "        </notations>\n" : "",
       sung ? "        <lyric number=\"1\">\n"
              "          <syllabic>single</syllabic>\n"
              "          <text>"
            : "",
       syllable.text(), sung ? "</text>\n        </lyric>\n" : "",
       "      </note>\n"});
}

// By whether a tie stops and whether one starts on the piece, then the
// note number whose syllable it sings, 0 for none.
struct Tails {
  consteval Tails() {
    for (int stop = 0; stop < 2; ++stop) {
      for (int start = 0; start < 2; ++start) {
        for (int number = 0; number < kNoteNumberSlots; ++number) {
          by_ties[stop][start][number] = tail_text(stop, start, number);
        }
      }
    }
  }
  TailText by_ties[2][2][kNoteNumberSlots];
};
inline constexpr Tails kTails;

constexpr std::size_t total_size(std::initializer_list<string_view> texts) {
  std::size_t size = 0;
  for (string_view text : texts) size += text.size();
  return size;
}

inline constexpr std::size_t kLargestNoteSize =
    kHeadRoom + kDurationRoom + kAccidentalRoom + kTailRoom;

inline constexpr std::size_t kLargestUtf8PerBankByte = 3;

inline constexpr std::size_t kLargestOpeningSize =
    total_size({kAttributesOpen, "-5", kAttributesTime, kTrebleClef,
                kMetronomeOpen, kMetronomeSound, kMetronomeClose, kDynamicsOpen,
                "mf", kDynamicsSound, "111.11", kDynamicsClose}) +
    2 * kLargestNumberSize;

// A bar holds at most one piece for each of its steps.
inline constexpr std::size_t kLargestMeasureSize =
    kBarLineRoom + kStepsPerBar * kLargestNoteSize;

inline constexpr std::size_t kLargestMeasuresSize =
    total_size({kPartOpen, "3", kPartOpenEnd, kPartClose}) +
    kLargestOpeningSize + kLargestBarCount * kLargestMeasureSize;

}  // namespace tonbrel::measure_texts

#endif  // TONBREL_MUSICXML_MEASURE_TEXTS_H_
