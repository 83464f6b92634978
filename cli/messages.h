// The messages that the programs share, each after the name of the
// program that writes it: "tonbrel: invalid data structure". A message
// that names a path is written piece by piece, whole whatever its length.

#ifndef TONBREL_CLI_MESSAGES_H_
#define TONBREL_CLI_MESSAGES_H_

#include "bank/song_bank.h"
#include "cli/exit_status.h"
#include "util/file_replace.h"
#include "util/output_writer.h"
#include "util/problem.h"

namespace tonbrel {

inline constexpr char kSongNumberRange[] = "song number is 0 to 19";
ExitStatus report_song_number_range(const char* program, OutputWriter& err);

// "PROGRAM: " and the problem whole, on a line of its own: Failure, or
// NotFlushed for a file that holds its new bytes. tonbrel's messages name
// no file: "tonbrel: invalid data structure".
ExitStatus report_problem(const char* program, const Problem& problem,
                          OutputWriter& err);

// The same, naming `path` as the other programs do:
// "tonbrel-midi: songs.bank: invalid data structure".
ExitStatus report_problem_at(const char* program, const char* path,
                             Problem problem, OutputWriter& err);

// What a command line of one argument, -h, --help or --version, asks for.
enum class HelpAsked { None, Help, Version };
HelpAsked help_asked(int argc, const char* const* argv);

// The usage and the options, or "PROGRAM VERSION", on `out`: Success, or
// Failure where `out` could not take them.
ExitStatus write_help(std::string_view usage, std::string_view options,
                      OutputWriter& out);
ExitStatus write_version(const char* program, OutputWriter& out);

// "PROGRAM: write error: " and the failed write's problem.
ExitStatus report_write_error(const char* program, const Problem& problem,
                              OutputWriter& err);

// "PROGRAM: PATH: TEXT".
ExitStatus report_path_text(const char* program, const char* path,
                            std::string_view text, OutputWriter& err);

// `error` is an errno value.
ExitStatus report_path_error(const char* program, const char* path, int error,
                             OutputWriter& err);

// A problem of reading, locking or replacing the bank at `path`, in the
// bank's words, with its facts. For a problem of the lock, `path` is the
// resolved file's, beside which the lock is.
ExitStatus report_file_problem(const char* program, const char* path,
                               const Problem& problem, const FileFacts& facts,
                               OutputWriter& err);

// "PROGRAM: waiting for LOCK", said and flushed at once: a LockWait whose
// context is a LockWaitMessage.
struct LockWaitMessage {
  const char* program;
  OutputWriter* err;
};
void tell_lock_wait(void* message, const char* lock_path);

}  // namespace tonbrel

#endif  // TONBREL_CLI_MESSAGES_H_
