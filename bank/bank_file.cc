// Loading a bank from its file: the one part of bank/ that reaches the
// system, through util/platform, and that the web page's core, which is
// handed the bank's bytes, leaves out.

#include "bank/song_bank.h"
#include "util/platform.h"

namespace tonbrel {

BankLoadResult load_song_bank(const char* path, SongBank& bank) {
  BankLoadResult result;
  result.problem = open_for_reading(path, result.file);
  if (!result.problem.ok()) {
    result.error = BankLoadError::OpenFailed;
    return result;
  }
  // A short file, a failed read and a wrong signature are not told apart.
  std::size_t count = 0;
  if (!read_fully(result.file, bank.image, kBankSize, count).ok() ||
      count != kBankSize || !has_bank_signature(bank)) {
    close_file(result.file);
    return BankLoadResult{BankLoadError::InvalidData, -1,
                          refusal(kInvalidDataText)};
  }
  return result;
}

Problem close_song_bank(int file, CloseFunction close) { return close(file); }

}  // namespace tonbrel
