// The front end of a program that writes one song as a whole file, built in
// a fixed buffer: tonbrel-midi and tonbrel-musicxml. A run checks the
// command line ("song_No melbank_file"), loads the bank, builds the file
// and, once it is complete, hands it whole to the file's sink. Every
// message goes to `err` with CR LF line ends, after the program's name
// and, for a message about the bank, its path; the file's bytes are never
// changed. A failed run writes nothing to the file's sink. -h, --help and
// --version alone write the help or the version to the file's sink.

#ifndef TONBREL_CLI_FILE_PROGRAM_H_
#define TONBREL_CLI_FILE_PROGRAM_H_

#include <string_view>

#include "bank/song_bank.h"
#include "cli/exit_status.h"
#include "util/output_writer.h"
#include "util/platform.h"

namespace tonbrel {

// Where the file goes: a sink that takes its bytes, and whether it is a
// terminal.
struct FileOutput {
  SinkFunction sink;
  void* context;
  bool is_terminal;
};

struct FileProgram {
  const char* name;
  const char* usage_message;
  const char* help;  // what the program writes, after the usage
  // Refuses a terminal for the file with this message; null to allow one.
  const char* terminal_message;
  // Builds the song's file in the program's own buffer, and views it.
  std::string_view (*build)(const SongRecord& song);
};

// `argv` holds `argc` arguments, the program's name first. The bank is
// closed with `close_bank`. `err` is flushed before the run returns.
ExitStatus run_file_program(const FileProgram& program, int argc,
                            const char* const* argv, const FileOutput& out,
                            OutputWriter& err, CloseFunction close_bank);

// The program: a run on the real standard streams, in binary mode, its
// status for main.
int file_program_main(const FileProgram& program, int argc, char** argv,
                      CloseFunction close_bank);

}  // namespace tonbrel

#endif  // TONBREL_CLI_FILE_PROGRAM_H_
