#include "cli/run_request.h"

#include <string_view>

#include "bank/bank_format.h"
#include "cli/song_number.h"

namespace tonbrel {

namespace {

constexpr int kExpectedArgc = 3;  // the program's name and two arguments
constexpr std::string_view kListOption = "-l";
constexpr int kSongIfNoNumber = 1;

}  // namespace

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
