#include "cli/messages.h"

#include <cstring>

namespace tonbrel {

ExitStatus report_song_number_range(const char* program, OutputWriter& err) {
  err.print("%s: song number is 0 to 19\n", program);
  return ExitStatus::Failure;
}

ExitStatus report_load_error(const char* program, const BankLoadResult& load,
                             OutputWriter& err) {
  if (load.error == BankLoadError::OpenFailed) {
    err.print("%s: %s\n", program, load.open_error_text);
  } else {
    err.print("%s: invalid data structure\n", program);
  }
  return ExitStatus::Failure;
}

ExitStatus report_write_error(const char* program, int error,
                              OutputWriter& err) {
  err.print("%s: write error: %s\n", program, std::strerror(error));
  return ExitStatus::Failure;
}

}  // namespace tonbrel
