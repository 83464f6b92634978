// The XML of the measures, each piece written once, and the most bytes
// that a measure and a part's measures can take, worked out from the same
// pieces so that the document's buffer is proven large enough.

#ifndef TONBREL_MUSICXML_MEASURE_TEXTS_H_
#define TONBREL_MUSICXML_MEASURE_TEXTS_H_

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "bank/song_bank.h"
#include "bank/words.h"
#include "musicxml/score_text.h"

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
inline constexpr string_view kDynamicsSound = "      <sound dynamics=\"";
inline constexpr string_view kSoundClose = "\"/>\n";

inline constexpr string_view kNoteOpen = "      <note>\n";
inline constexpr string_view kRest = "        <rest/>\n";
inline constexpr string_view kStepOpen =
    "        <pitch>\n"
    "          <step>";
inline constexpr string_view kAlterOpen =
    "</step>\n"
    "          <alter>";
inline constexpr string_view kOctaveAfterAlter =
    "</alter>\n"
    "          <octave>";
inline constexpr string_view kOctaveAfterStep =
    "</step>\n"
    "          <octave>";
inline constexpr string_view kPitchClose =
    "</octave>\n"
    "        </pitch>\n";
inline constexpr string_view kDurationOpen = "        <duration>";
inline constexpr string_view kDurationClose = "</duration>\n";
inline constexpr string_view kTieStop = "        <tie type=\"stop\"/>\n";
inline constexpr string_view kTieStart = "        <tie type=\"start\"/>\n";
inline constexpr string_view kVoice = "        <voice>1</voice>\n";
// The type and dots of a piece of 1 to 4 steps.
inline constexpr string_view kTypes[kStepsPerBar + 1] = {
    "",
    "        <type>quarter</type>\n",
    "        <type>half</type>\n",
    "        <type>half</type>\n"
    "        <dot/>\n",
    "        <type>whole</type>\n",
};
inline constexpr string_view kLongestType = kTypes[3];
inline constexpr string_view kAccidentals[3] = {
    "        <accidental>flat</accidental>\n",
    "        <accidental>natural</accidental>\n",
    "        <accidental>sharp</accidental>\n",
};
inline constexpr string_view kLongestAccidental = kAccidentals[1];
inline constexpr string_view kNotationsOpen = "        <notations>\n";
inline constexpr string_view kTiedStop = "          <tied type=\"stop\"/>\n";
inline constexpr string_view kTiedStart = "          <tied type=\"start\"/>\n";
inline constexpr string_view kNotationsClose = "        </notations>\n";
inline constexpr string_view kLyricOpen =
    "        <lyric number=\"1\">\n"
    "          <syllabic>single</syllabic>\n"
    "          <text>";
inline constexpr string_view kLyricClose =
    "</text>\n"
    "        </lyric>\n";
inline constexpr string_view kNoteClose = "      </note>\n";

// The step letters of note numbers 1 to 7.
inline constexpr string_view kLetters[kNoteNumberSlots] = {"",  "C", "D", "E",
                                                           "F", "G", "A", "B"};

constexpr std::size_t total_size(std::initializer_list<string_view> texts) {
  std::size_t size = 0;
  for (string_view text : texts) size += text.size();
  return size;
}

// Each byte of a syllable becomes at most three bytes of UTF-8.
inline constexpr std::size_t kLargestUtf8PerBankByte = 3;
constexpr std::size_t largest_syllable_size() {
  std::size_t size = 0;
  for (string_view name : kNoteNames)
    size = name.size() > size ? name.size() : size;
  return kLargestUtf8PerBankByte * size;
}
inline constexpr std::size_t kLargestSyllableSize = largest_syllable_size();

// Every piece that a note may hold, each at its longest.
inline constexpr std::size_t kLargestNoteSize = total_size({kNoteOpen,
                                                            kRest,
                                                            kStepOpen,
                                                            "C",
                                                            kAlterOpen,
                                                            "-1",
                                                            kOctaveAfterAlter,
                                                            "8",
                                                            kPitchClose,
                                                            kDurationOpen,
                                                            "4",
                                                            kDurationClose,
                                                            kTieStop,
                                                            kTieStart,
                                                            kVoice,
                                                            kLongestType,
                                                            kLongestAccidental,
                                                            kNotationsOpen,
                                                            kTiedStop,
                                                            kTiedStart,
                                                            kNotationsClose,
                                                            kLyricOpen,
                                                            kLyricClose,
                                                            kNoteClose}) +
                                                kLargestSyllableSize;

inline constexpr std::size_t kLargestOpeningSize =
    total_size({kAttributesOpen, "-5", kAttributesTime, kTrebleClef,
                kMetronomeOpen, kMetronomeSound, kMetronomeClose,
                kDynamicsSound, "111.11", kSoundClose}) +
    2 * kLargestNumberSize;

// A bar holds at most one piece for each of its steps.
inline constexpr std::size_t kLargestMeasureSize =
    total_size({kMeasureOpen, kMeasureOpenEnd, kMeasureClose}) +
    kLargestNumberSize + kStepsPerBar * kLargestNoteSize;

inline constexpr std::size_t kLargestMeasuresSize =
    total_size({kPartOpen, "3", kPartOpenEnd, kPartClose}) +
    kLargestOpeningSize + kLargestBarCount * kLargestMeasureSize;

}  // namespace tonbrel::measure_texts

#endif  // TONBREL_MUSICXML_MEASURE_TEXTS_H_
