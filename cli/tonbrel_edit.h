// tonbrel-edit: changes to the songs of a bank, from the command line.
// One run takes one or more commands, parted by "--", and applies them in
// order to the bank in memory; where any changes the bank, the run does so
// under the bank's lock and replaces the bank once, after the last command,
// as tonbrel-import replaces it (bank_update.h). A refusal of any command
// leaves the bank as it was. `show` prints a song as the commands before
// it leave it; a run of shows alone only reads the bank. A missing bank is
// refused, never made.

#ifndef TONBREL_CLI_TONBREL_EDIT_H_
#define TONBREL_CLI_TONBREL_EDIT_H_

#include "cli/exit_status.h"
#include "util/file_replace.h"
#include "util/output_writer.h"

namespace tonbrel {

// `argv` holds `argc` arguments, the program's name first. Both writers
// are flushed before the run returns; the bank's folder is flushed after
// the replace with `flush`.
ExitStatus run_tonbrel_edit(int argc, const char* const* argv,
                            OutputWriter& out, OutputWriter& err,
                            FlushFolder flush = flush_folder);

int tonbrel_edit_main(int argc, char** argv, FlushFolder flush = flush_folder);

}  // namespace tonbrel

#endif  // TONBREL_CLI_TONBREL_EDIT_H_
