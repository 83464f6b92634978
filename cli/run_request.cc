#include "cli/run_request.h"

#include <string_view>

#include "bank/song_bank.h"

namespace tonbrel {

namespace {

constexpr int kExpectedArgc = 3;  // the program's name and two arguments
constexpr std::string_view kListOption = "-l";
constexpr int kSongIfNoNumber = 1;
constexpr int kDecimalBase = 10;

}  // namespace

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

int leading_song_number(const char* text) {
  int value = 0;
  for (; is_ascii_digit(*text) && value < kSongCount; ++text) {
    value = value * kDecimalBase + (*text - '0');
  }
  return value < kSongCount ? value : kSongCount;
}

ParsedRequest parse_run_request(int argc, const char* const* argv) {
  ParsedRequest parsed;
  if (argc != kExpectedArgc) {
    parsed.error = RequestError::Usage;
    return parsed;
  }
  const char* selector = argv[1];
  parsed.request.bank_path = argv[2];
  if (selector == kListOption) {
    parsed.request.mode = RunMode::List;
  } else if (is_ascii_digit(selector[0])) {
    parsed.request.song_index = leading_song_number(selector);
    if (parsed.request.song_index >= kSongCount) {
      parsed.error = RequestError::SongNumberRange;
    }
  } else {
    parsed.request.song_index = kSongIfNoNumber;
  }
  return parsed;
}

}  // namespace tonbrel
