/*
 * Builds small MIDI files byte by byte and compares the reader's message with the expected one.
 * The first test covers the structure that smf_problem checks; the second gives smf_song_problem
 * songs of one step whose structure holds but whose notes, tempo or length may not. Both tables
 * open with a file that must pass, and the message expected of a file without a problem is the
 * empty text.
 */
#include "tests/support/smf_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tonbrel {
namespace {

// The explicit lengths are needed because the bytes include zeros, at which a string built from
// the bare literal would end. The header's last three numbers are format 1, 4 tracks and 0x01E0 =
// 480 ticks.
const std::string kHeader("MThd\0\0\0\6\0\1\0\4\1\xE0", 14);
const std::string kEmptyTrack("MTrk\0\0\0\4\0\xFF\x2F\0", 12);

std::string problem_of(const std::string& file) {
  return smf_problem(reinterpret_cast<const unsigned char*>(file.data()),
                     file.size());
}

TEST(SmfProblemTest, FindsWhatIsWrongWithAFile) {
  // The last track strikes key 3C at tick 0 and releases it at 480. Its events take 4 + 5 + 4 = 13
  // bytes, the 0x0D of its length, and with the 8 bytes of tag and length make 21.
  std::string valid = kHeader + kEmptyTrack + kEmptyTrack + kEmptyTrack +
                      std::string(
                          "MTrk\0\0\0\x0D\0\x90\x3C\x64\x83\x60\x80"
                          "\x3C\x40\0\xFF\x2F\0",
                          21);
  // Cutting the last byte leaves 12 bytes where the track states 13. With one track only, the
  // second track's tag hits the end of the file, and that message stays although the tag fails as
  // well.
  struct {
    std::string file;
    std::string problem;
  } cases[] = {
      {valid, ""},
      {valid.substr(0, valid.size() - 1), "a track no longer than the file"},
      {valid + "x", "nothing after the last track"},
      {kHeader + kEmptyTrack, "no byte past the end"},
      {kHeader + kEmptyTrack + kEmptyTrack + kEmptyTrack + kHeader,
       "a track chunk"},
      {std::string("MThd\0\0\0\6\0\0\0\4\1\xE0", 14) + kEmptyTrack,
       "format 1, four tracks, 480 ticks a beat"},
      {kHeader + kEmptyTrack + kEmptyTrack + kEmptyTrack +
           std::string("MTrk\0\0\0\4\0\x93\x3C\x64", 12),
       "a note on or off on channels 0 to 2"},
      {kHeader + kEmptyTrack + kEmptyTrack + kEmptyTrack +
           std::string("MTrk\0\0\0\4\0\xFF\x01\0", 12),
       "a track closed by its end of track"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(problem_of(c.file), c.problem) << c.file.size();
  }
}

// A song of one step: the conductor's tempo, then a track with the given
// events and its end `end` ticks after them, then two empty tracks.
std::string song_file(const std::string& tempo, const std::string& events,
                      const std::string& end = "\x83\x60") {
  // Only the lowest of the four length bytes is set, so a body must be shorter than 256 bytes.
  auto track = [](const std::string& body) {
    std::string size(4, '\0');
    size[3] = static_cast<char>(body.size());
    return "MTrk" + size + body;
  };
  const std::string kEnd("\xFF\x2F\0", 3);
  // 83 60 is a delta of 480 ticks, so a track holding just this is silent for one step and then
  // ends.
  const std::string kAfterOneStep = "\x83\x60" + kEnd;
  // The event states three bytes of data, so `tempo` must be exactly three bytes long.
  std::string conductor = std::string("\0\xFF\x51\x03", 4) + tempo;
  return kHeader + track(conductor + kAfterOneStep) +
         track(events + end + kEnd) + track(kAfterOneStep) +
         track(kAfterOneStep);
}

TEST(SmfSongProblemTest, FindsWhatABankCanGetWrong) {
  const std::string k120 = std::string("\x07\xA1\x20", 3);  // 500000
  const std::string on = std::string("\0\x90\x3C\x64", 4);
  const std::string off_later = std::string("\x83\x60\x80\x3C\x40", 5);
  const std::string off_now = std::string("\0\x80\x3C\x40", 4);
  // off_later already uses up the step, so the cases with it pass a zero `end`; the others let
  // `end` supply the 480 ticks. 83 61 makes 481, one tick too many, and 07 A1 21 is 500001, next
  // to a tempo of the table.
  struct {
    std::string file;
    std::string problem;
  } cases[] = {
      {song_file(k120, on + off_later, std::string(1, '\0')), ""},
      {song_file(k120, "", "\x83\x60"), ""},
      {song_file(std::string("\x07\xA1\x21", 3), "", "\x83\x60"),
       "the tempo table's tempo, or 120 BPM"},
      {song_file(k120, on, "\x83\x60"), "every note-on has its note-off"},
      {song_file(k120, on + on + off_later, std::string(1, '\0')),
       "no note-on on a key that sounds"},
      {song_file(k120, off_now, "\x83\x60"), "a note-off on a key that sounds"},
      {song_file(k120, "", "\x83\x61"), "each track ends at steps x 480"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        smf_song_problem(reinterpret_cast<const unsigned char*>(c.file.data()),
                         c.file.size(), 1),
        c.problem)
        << c.problem;
  }
}

}  // namespace
}  // namespace tonbrel
