/*
 * Takes one run of a file-writing program from its arguments to its exit status. run first answers
 * a request for help or the version, then refuses bad arguments, and only then lets write_song
 * read the bank. The sink gets the song's bytes last, in a single call. The bank image is shared
 * by every run in the process, so runs must not overlap.
 */
#include "cli/file_program.h"

#include "cli/messages.h"
#include "cli/song_number.h"

namespace tonbrel {

namespace {

constexpr int kExpectedArgc = 3;  // the program's name and two arguments

// The run's bank image, in static storage rather than on the stack.
SongBank bank;
int standard_output = kStandardOutput;
int standard_error = kStandardError;
OutputWriter standard_error_writer(file_sink, &standard_error);

ExitStatus fail_with(const char* message, OutputWriter& err) {
  err.write(message);
  return ExitStatus::Failure;
}

ExitStatus write_song(const FileProgram& program, int song_index,
                      const char* bank_path, const FileOutput& out,
                      OutputWriter& err, CloseFunction close_bank) {
  BankLoadResult load = load_song_bank(bank_path, bank);
  if (load.error != BankLoadError::None)
    return report_problem_at(program.name, bank_path, load.problem, err);
  // The file is built and the bank closed before the sink sees a byte. A failed close does not
  // hold the file back: it only sets the status, which a failed write then replaces with Failure.
  std::string_view file = program.build(SongRecord(bank, song_index));
  ExitStatus status = close_song_bank(load.file, close_bank).ok()
                          ? ExitStatus::Success
                          : ExitStatus::CloseFailed;
  Problem written = out.sink(out.context, file.data(), file.size());
  return written.ok() ? status : report_write_error(program.name, written, err);
}

// The help or the version, on the file's sink.
ExitStatus answer(const FileProgram& program, HelpAsked asked,
                  const FileOutput& out) {
  OutputWriter writer(out.sink, out.context);
  return asked == HelpAsked::Help
             ? write_help(program.usage_message, program.help, writer)
             : write_version(program.name, writer);
}

ExitStatus run(const FileProgram& program, int argc, const char* const* argv,
               const FileOutput& out, OutputWriter& err,
               CloseFunction close_bank) {
  if (HelpAsked asked = help_asked(argc, argv); asked != HelpAsked::None) {
    return answer(program, asked, out);
  }
  // The argument must be digits throughout: "7x" gets the usage message here, although
  // leading_song_number alone would read it as 7.
  if (argc != kExpectedArgc || !is_song_number(argv[1])) {
    return fail_with(program.usage_message, err);
  }
  int song_index = leading_song_number(argv[1]);
  // leading_song_number stops at kSongCount, so "20" and "4294967297" both arrive here as 20.
  if (song_index >= kSongCount) {
    return report_song_number_range(program.name, err);
  }
  if (out.is_terminal && program.terminal_message) {
    return fail_with(program.terminal_message, err);
  }
  return write_song(program, song_index, argv[2], out, err, close_bank);
}

}  // namespace

ExitStatus run_file_program(const FileProgram& program, int argc,
                            const char* const* argv, const FileOutput& out,
                            OutputWriter& err, CloseFunction close_bank) {
  ExitStatus status = run(program, argc, argv, out, err, close_bank);
  // Flushed on every path, since run returns from many places with its message perhaps still held
  // in the writer.
  err.flush();
  return status;
}

int file_program_main(const FileProgram& program, int argc, char** argv,
                      CloseFunction close_bank) {
  use_binary_standard_streams();
  FileOutput out = {file_sink, &standard_output, is_terminal(standard_output)};
  return static_cast<int>(run_file_program(program, argc, argv, out,
                                           standard_error_writer, close_bank));
}

}  // namespace tonbrel
