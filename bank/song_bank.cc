#include "bank/song_bank.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "util/platform.h"

namespace tonbrel {

std::string_view SongRecord::name() const {
  const char* start = reinterpret_cast<const char*>(bytes_ + kNameOffset);
  const void* nul = std::memchr(start, '\0', kMaxNameSize);
  std::size_t size =
      nul != nullptr ? static_cast<const char*>(nul) - start : kMaxNameSize;
  return std::string_view(start, size);
}

int bounded_step_count(const SongRecord& song) {
  return std::clamp(song.step_count(), 0, kStepsPerPart);
}

bool has_bank_signature(const SongBank& bank) {
  return std::memcmp(bank.image, kSignature, kSignatureSize) == 0;
}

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
