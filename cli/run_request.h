// tonbrel's command line: exactly two arguments, "[song_No|-l] melbank_file".
// A first argument of exactly "-l" asks for the song list. One that begins
// with an ASCII digit names a song by its leading run of digits, which must
// not exceed 19 however long it is. Any other first argument means song 1.

#ifndef TONBREL_CLI_RUN_REQUEST_H_
#define TONBREL_CLI_RUN_REQUEST_H_

#include "cli/messages.h"
#include "util/problem.h"

namespace tonbrel {

enum class RunMode { List, Sheet };

struct RunRequest {
  RunMode mode = RunMode::Sheet;
  int song_index = 0;  // meaningful in sheet mode only
  const char* bank_path = nullptr;
};

// `argv` holds `argc` arguments, the program's name first, as main gets
// them. A problem of the kind Usage, or the refusal kSongNumberRange.
Problem parse_run_request(int argc, const char* const* argv,
                          RunRequest& request);

}  // namespace tonbrel

#endif  // TONBREL_CLI_RUN_REQUEST_H_
