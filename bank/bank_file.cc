// Loading a bank from its file: the one part of bank/ that reaches the
// system, through util/platform, and that the web page's core, which is
// handed the bank's bytes, leaves out.

#include <cerrno>
#include <cstring>

#include "bank/song_bank.h"
#include "util/platform.h"

namespace tonbrel {

BankLoadResult load_song_bank(const char* path, SongBank& bank) {
  BankLoadResult result;
  int file = open_for_reading(path);
  if (file < 0) {
    result.error = BankLoadError::OpenFailed;
    result.open_error_text = std::strerror(errno);
    return result;
  }
  // A short file, a failed read and a wrong signature are not told apart.
  if (read_fully(file, bank.image, kBankSize) != static_cast<long>(kBankSize) ||
      !has_bank_signature(bank)) {
    close_file(file);
    result.error = BankLoadError::InvalidData;
    return result;
  }
  result.file = file;
  return result;
}

bool close_song_bank(int file, CloseFunction close) { return close(file) == 0; }

}  // namespace tonbrel
