#include "cli/tonbrel.h"

#include "bank/song_bank.h"
#include "cli/messages.h"
#include "cli/run_request.h"
#include "list/song_list.h"
#include "sheet/score_sheet.h"

namespace tonbrel {

namespace {

constexpr char kProgram[] = "tonbrel";
constexpr char kUsageMessage[] = "usage: tonbrel [song_No|-l] melbank_file\n";

// The run's one bank image and the program's writers, in static storage
// rather than on the stack.
SongBank bank;
int standard_output = kStandardOutput;
int standard_error = kStandardError;
OutputWriter standard_output_writer(file_sink, &standard_output);
OutputWriter standard_error_writer(file_sink, &standard_error);

ExitStatus report_request_problem(const Problem& problem, OutputWriter& err) {
  if (problem.kind != ProblemKind::Usage) {
    return report_problem(kProgram, problem, err);
  }
  err.write(kUsageMessage);
  return ExitStatus::Failure;
}

// Flushes standard output; a failed write anywhere in the run overrides
// `status` with a message and a failure.
ExitStatus finish_output(ExitStatus status, OutputWriter& out,
                         OutputWriter& err) {
  Problem written = out.flush();
  return written.ok() ? status : report_write_error(kProgram, written, err);
}

ExitStatus write_list_or_sheet(const RunRequest& request, OutputWriter& out,
                               OutputWriter& err, CloseFunction close_bank) {
  BankLoadResult load = load_song_bank(request.bank_path, bank);
  if (load.error != BankLoadError::None)
    return report_problem(kProgram, load.problem, err);
  if (request.mode == RunMode::List) {
    write_song_list(bank, out);
    // The bank file is left for the end of the process to close.
    return finish_output(ExitStatus::Success, out, err);
  }
  write_score_sheet(bank, request.song_index, out);
  ExitStatus status = close_song_bank(load.file, close_bank).ok()
                          ? ExitStatus::Success
                          : ExitStatus::CloseFailed;
  return finish_output(status, out, err);
}

}  // namespace

ExitStatus run_tonbrel(int argc, const char* const* argv, OutputWriter& out,
                       OutputWriter& err, CloseFunction close_bank) {
  RunRequest request;
  Problem parsed = parse_run_request(argc, argv, request);
  ExitStatus status = parsed.ok()
                          ? write_list_or_sheet(request, out, err, close_bank)
                          : report_request_problem(parsed, err);
  err.flush();
  return status;
}

int tonbrel_main(int argc, char** argv, CloseFunction close_bank) {
  use_binary_standard_streams();
  return static_cast<int>(run_tonbrel(argc, argv, standard_output_writer,
                                      standard_error_writer, close_bank));
}

}  // namespace tonbrel
