/*
 * Sorts the first argument into list mode, a numbered song or the default song. The second
 * argument is kept as a pointer into argv, so argv must outlive the request.
 */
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

Problem parse_run_request(int argc, const char* const* argv,
                          RunRequest& request) {
  request = RunRequest{};
  if (argc != kExpectedArgc) return Problem{.kind = ProblemKind::Usage};
  const char* selector = argv[1];
  request.bank_path = argv[2];
  if (selector == kListOption) {
    request.mode = RunMode::List;
  } else if (is_ascii_digit(selector[0])) {
    request.song_index = leading_song_number(selector);
    // Any number past the last song comes back as kSongCount, so this one comparison also catches
    // runs of digits too long for an int.
    if (request.song_index >= kSongCount) return refusal(kSongNumberRange);
  } else {
    request.song_index = kSongIfNoNumber;
  }
  return {};
}

}  // namespace tonbrel
