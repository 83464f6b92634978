// tonbrel-import: a MusicXML score put into one song slot of a bank. The
// run reads the score in chunks, then, under the bank's lock, reads the
// bank (or starts a new one where there is none), writes the song into its
// slot and replaces the bank whole, so that a failure leaves it as it was.
// The bank's other songs, its header and every byte after the image stay
// as they were. A refusal or an error is one message with the file's path
// and, for a score, the measure; what was changed to fit is a warning.
// Only a regular bank that its owner may write, with one hard link unless
// --break-links is given, is replaced; it keeps its owner and mode.

#ifndef TONBREL_CLI_TONBREL_IMPORT_H_
#define TONBREL_CLI_TONBREL_IMPORT_H_

#include "cli/exit_status.h"
#include "util/file_replace.h"
#include "util/output_writer.h"

namespace tonbrel {

// `argv` holds `argc` arguments, the program's name first. Both writers
// are flushed before the run returns. The bank's folder is flushed after
// the replace with `flush`.
ExitStatus run_tonbrel_import(int argc, const char* const* argv,
                              OutputWriter& out, OutputWriter& err,
                              FlushFolder flush = flush_folder);

// The program: a run on the real standard streams, its status for main.
int tonbrel_import_main(int argc, char** argv,
                        FlushFolder flush = flush_folder);

}  // namespace tonbrel

#endif  // TONBREL_CLI_TONBREL_IMPORT_H_
