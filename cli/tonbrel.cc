#include "cli/tonbrel.h"

#include <cstring>

#include "bank/song_bank.h"
#include "cli/run_request.h"
#include "cli/song_list.h"
#include "sheet/score_sheet.h"

namespace tonbrel {

namespace {

constexpr char kUsageMessage[] = "usage: tonbrel [song_No|-l] melbank_file\n";
constexpr char kSongNumberMessage[] = "tonbrel: song number is 0 to 19\n";

constexpr char kInvalidDataMessage[] = "tonbrel: invalid data structure\n";

// The run's one bank image, in static storage rather than on the stack.
SongBank bank;

ExitStatus report_request_error(RequestError error, OutputWriter& err) {
  err.write(error == RequestError::Usage ? kUsageMessage : kSongNumberMessage);
  return ExitStatus::Failure;
}

ExitStatus report_load_error(const BankLoadResult& load, OutputWriter& err) {
  if (load.error == BankLoadError::OpenFailed) {
    err.print("tonbrel: %s\n", load.open_error_text);
  } else {
    err.write(kInvalidDataMessage);
  }
  return ExitStatus::Failure;
}

// Flushes standard output; a failed write anywhere in the run overrides
// `status` with a message and a failure.
ExitStatus finish_output(ExitStatus status, OutputWriter& out,
                         OutputWriter& err) {
  int write_error = out.flush();
  if (write_error == 0) return status;
  err.print("tonbrel: write error: %s\n", std::strerror(write_error));
  return ExitStatus::Failure;
}

ExitStatus run_request(const RunRequest& request, OutputWriter& out,
                       OutputWriter& err) {
  BankLoadResult load = load_song_bank(request.bank_path, bank);
  if (load.error != BankLoadError::None) return report_load_error(load, err);
  if (request.mode == RunMode::List) {
    write_song_list(bank, out);
    // The bank file is left for the end of the process to close.
    return finish_output(ExitStatus::Success, out, err);
  }
  write_score_sheet(bank, request.song_index, out);
  ExitStatus status = close_song_bank(load.file) ? ExitStatus::Success
                                                 : ExitStatus::CloseFailed;
  return finish_output(status, out, err);
}

}  // namespace

ExitStatus run_tonbrel(int argc, const char* const* argv, OutputWriter& out,
                       OutputWriter& err) {
  ParsedRequest parsed = parse_run_request(argc, argv);
  ExitStatus status = parsed.error == RequestError::None
                          ? run_request(parsed.request, out, err)
                          : report_request_error(parsed.error, err);
  err.flush();
  return status;
}

}  // namespace tonbrel
