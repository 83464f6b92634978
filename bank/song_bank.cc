#include "bank/song_bank.h"

#include <cerrno>
#include <cstring>

namespace tonbrel {

namespace {

std::int16_t little_endian_16(const unsigned char* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

std::string_view SongRecord::name() const {
  const char* start = reinterpret_cast<const char*>(bytes_ + kNameOffset);
  constexpr std::size_t kMaxNameSize = kNameEnd - kNameOffset;
  const void* nul = std::memchr(start, '\0', kMaxNameSize);
  std::size_t size =
      nul != nullptr ? static_cast<const char*>(nul) - start : kMaxNameSize;
  return std::string_view(start, size);
}

int SongRecord::step_count() const {
  return little_endian_16(bytes_ + kStepCountOffset);
}

bool has_bank_signature(const SongBank& bank) {
  return std::memcmp(bank.image, kSignature, kSignatureSize) == 0;
}

BankLoadResult load_song_bank(const char* path, SongBank& bank) {
  BankLoadResult result;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    result.error = BankLoadError::OpenFailed;
    result.open_error_text = std::strerror(errno);
    return result;
  }
  return read_song_bank(file, bank);
}

BankLoadResult read_song_bank(std::FILE* file, SongBank& bank) {
  BankLoadResult result;
  // Unbuffered: the one read goes straight into the image.
  std::setvbuf(file, nullptr, _IONBF, 0);
  constexpr std::size_t kOneItem = 1;
  if (std::fread(bank.image, kBankSize, kOneItem, file) != kOneItem ||
      !has_bank_signature(bank)) {
    std::fclose(file);
    result.error = BankLoadError::InvalidData;
    return result;
  }
  result.file = file;
  return result;
}

bool close_song_bank(std::FILE* file) { return std::fclose(file) == 0; }

}  // namespace tonbrel
