// One run of tonbrel-midi: checks the command line, loads the bank, builds
// one song as a Standard MIDI File in a fixed buffer and, once it is
// complete, hands it whole to the file's sink. Every message goes to `err`
// with CR LF line ends; the file's bytes are never changed. A failed run
// writes nothing to the file's sink.

#ifndef TONBREL_MIDI_TONBREL_MIDI_H_
#define TONBREL_MIDI_TONBREL_MIDI_H_

#include "cli/exit_status.h"
#include "util/output_writer.h"
#include "util/platform.h"

namespace tonbrel {

// Where the file goes: a sink that takes its bytes, and whether it is a
// terminal, to which binary data is never written.
struct FileOutput {
  SinkFunction sink;
  void* context;
  bool is_terminal;
};

// `argv` holds `argc` arguments, the program's name first. The bank is
// closed with `close_bank`. `err` is flushed before the run returns.
ExitStatus run_tonbrel_midi(int argc, const char* const* argv,
                            const FileOutput& out, OutputWriter& err,
                            CloseFunction close_bank);

// The program: a run on the real standard streams, its status for main.
int tonbrel_midi_main(int argc, char** argv, CloseFunction close_bank);

}  // namespace tonbrel

#endif  // TONBREL_MIDI_TONBREL_MIDI_H_
