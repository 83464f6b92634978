#include "cli/tonbrel_midi.h"

#include "bank/song_bank.h"
#include "cli/messages.h"
#include "cli/song_number.h"
#include "midi/song_file.h"

namespace tonbrel {

namespace {

constexpr char kProgram[] = "tonbrel-midi";
constexpr char kUsageMessage[] = "usage: tonbrel-midi song_No melbank_file\n";
constexpr char kTerminalMessage[] =
    "tonbrel-midi: standard output is a terminal; redirect it to a file\n";
constexpr int kExpectedArgc = 3;  // the program's name and two arguments

// The run's bank image and file, in static storage rather than on the
// stack.
SongBank bank;
MidiBytes file;
int standard_output = kStandardOutput;
int standard_error = kStandardError;
OutputWriter standard_error_writer(file_sink, &standard_error);

ExitStatus fail_with(const char* message, OutputWriter& err) {
  err.write(message);
  return ExitStatus::Failure;
}

ExitStatus write_song(int song_index, const char* bank_path,
                      const FileOutput& out, OutputWriter& err,
                      CloseFunction close_bank) {
  BankLoadResult load = load_song_bank(bank_path, bank);
  if (load.error != BankLoadError::None) {
    return report_load_error(kProgram, load, err);
  }
  file.clear();
  build_song_file(SongRecord(bank, song_index), file);
  ExitStatus status = close_song_bank(load.file, close_bank)
                          ? ExitStatus::Success
                          : ExitStatus::CloseFailed;
  int write_error =
      out.sink(out.context, file.bytes().data(), file.bytes().size());
  return write_error == 0 ? status
                          : report_write_error(kProgram, write_error, err);
}

ExitStatus run(int argc, const char* const* argv, const FileOutput& out,
               OutputWriter& err, CloseFunction close_bank) {
  if (argc != kExpectedArgc || !is_song_number(argv[1])) {
    return fail_with(kUsageMessage, err);
  }
  int song_index = leading_song_number(argv[1]);
  if (song_index >= kSongCount) return report_song_number_range(kProgram, err);
  if (out.is_terminal) return fail_with(kTerminalMessage, err);
  return write_song(song_index, argv[2], out, err, close_bank);
}

}  // namespace

ExitStatus run_tonbrel_midi(int argc, const char* const* argv,
                            const FileOutput& out, OutputWriter& err,
                            CloseFunction close_bank) {
  ExitStatus status = run(argc, argv, out, err, close_bank);
  err.flush();
  return status;
}

int tonbrel_midi_main(int argc, char** argv, CloseFunction close_bank) {
  use_binary_standard_streams();
  FileOutput out = {file_sink, &standard_output, is_terminal(standard_output)};
  return static_cast<int>(
      run_tonbrel_midi(argc, argv, out, standard_error_writer, close_bank));
}

}  // namespace tonbrel
