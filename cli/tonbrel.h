// One run of tonbrel: checks the command line, loads the bank, and writes
// the song list or one song's score sheet to `out`. Every message goes to
// `err`, and a failed run writes nothing to `out`.

#ifndef TONBREL_CLI_TONBREL_H_
#define TONBREL_CLI_TONBREL_H_

#include "cli/exit_status.h"
#include "util/output_writer.h"
#include "util/platform.h"

namespace tonbrel {

// `argv` holds `argc` arguments, the program's name first. The bank is
// closed with `close_bank`. Both writers are flushed before the run returns.
ExitStatus run_tonbrel(int argc, const char* const* argv, OutputWriter& out,
                       OutputWriter& err, CloseFunction close_bank);

// The program: a run on the real standard streams, its status for main.
int tonbrel_main(int argc, char** argv, CloseFunction close_bank);

}  // namespace tonbrel

#endif  // TONBREL_CLI_TONBREL_H_
