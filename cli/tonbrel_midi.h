// tonbrel-midi: one song of a bank as a Standard MIDI File on standard
// output, which must not be a terminal. cli/file_program.h gives the rules
// of a run.

#ifndef TONBREL_CLI_TONBREL_MIDI_H_
#define TONBREL_CLI_TONBREL_MIDI_H_

#include "cli/file_program.h"

namespace tonbrel {

ExitStatus run_tonbrel_midi(int argc, const char* const* argv,
                            const FileOutput& out, OutputWriter& err,
                            CloseFunction close_bank);

// The program: a run on the real standard streams, its status for main.
int tonbrel_midi_main(int argc, char** argv, CloseFunction close_bank);

}  // namespace tonbrel

#endif  // TONBREL_CLI_TONBREL_MIDI_H_
