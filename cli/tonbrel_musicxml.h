// tonbrel-musicxml: one song of a bank as a MusicXML score on standard
// output, which may be a terminal, since the score is text.
// cli/file_program.h gives the rules of a run.

#ifndef TONBREL_CLI_TONBREL_MUSICXML_H_
#define TONBREL_CLI_TONBREL_MUSICXML_H_

#include "cli/file_program.h"

namespace tonbrel {

ExitStatus run_tonbrel_musicxml(int argc, const char* const* argv,
                                const FileOutput& out, OutputWriter& err,
                                CloseFunction close_bank);

// The program: a run on the real standard streams, its status for main.
int tonbrel_musicxml_main(int argc, char** argv, CloseFunction close_bank);

}  // namespace tonbrel

#endif  // TONBREL_CLI_TONBREL_MUSICXML_H_
