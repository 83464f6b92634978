// The messages that the programs share, each after the name of the
// program that writes it: "tonbrel: invalid data structure". A message
// that names a path is written piece by piece, whole whatever its length.

#ifndef TONBREL_CLI_MESSAGES_H_
#define TONBREL_CLI_MESSAGES_H_

#include "bank/song_bank.h"
#include "cli/exit_status.h"
#include "util/file_replace.h"
#include "util/output_writer.h"

namespace tonbrel {

ExitStatus report_song_number_range(const char* program, OutputWriter& err);

// The system's text for a failed open, or the invalid-data message.
ExitStatus report_load_error(const char* program, const BankLoadResult& load,
                             OutputWriter& err);

// `error` is the errno value of the failed write.
ExitStatus report_write_error(const char* program, int error,
                              OutputWriter& err);

// "PROGRAM: PATH: TEXT".
ExitStatus report_path_text(const char* program, const char* path,
                            std::string_view text, OutputWriter& err);

// `error` is an errno value.
ExitStatus report_path_error(const char* program, const char* path, int error,
                             OutputWriter& err);

// What replacing the bank at `path` found, with its facts: Failure, or
// NotFlushed where the bank holds the new bytes. For a problem of the
// lock, `path` is the resolved file's, beside which the lock is.
ExitStatus report_file_problem(const char* program, const char* path,
                               const FileResult& result, const FileFacts& facts,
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
