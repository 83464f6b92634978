#include "tests/support/smf_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tonbrel {
namespace {

const std::string kHeader("MThd\0\0\0\6\0\1\0\4\1\xE0", 14);
const std::string kEmptyTrack("MTrk\0\0\0\4\0\xFF\x2F\0", 12);

std::string problem_of(const std::string& file) {
  return smf_problem(reinterpret_cast<const unsigned char*>(file.data()),
                     file.size());
}

TEST(SmfProblemTest, FindsWhatIsWrongWithAFile) {
  std::string valid = kHeader + kEmptyTrack + kEmptyTrack + kEmptyTrack +
                      std::string(
                          "MTrk\0\0\0\x0D\0\x90\x3C\x64\x83\x60\x80"
                          "\x3C\x40\0\xFF\x2F\0",
                          21);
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

}  // namespace
}  // namespace tonbrel
