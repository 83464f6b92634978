// The messages that tonbrel and tonbrel-midi share, each after the name of
// the program that writes it: "tonbrel: invalid data structure".

#ifndef TONBREL_CLI_MESSAGES_H_
#define TONBREL_CLI_MESSAGES_H_

#include "bank/song_bank.h"
#include "cli/exit_status.h"
#include "util/output_writer.h"

namespace tonbrel {

ExitStatus report_song_number_range(const char* program, OutputWriter& err);

// The system's text for a failed open, or the invalid-data message.
ExitStatus report_load_error(const char* program, const BankLoadResult& load,
                             OutputWriter& err);

// `error` is the errno value of the failed write.
ExitStatus report_write_error(const char* program, int error,
                              OutputWriter& err);

}  // namespace tonbrel

#endif  // TONBREL_CLI_MESSAGES_H_
