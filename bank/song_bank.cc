/*
 * Reads a record's name, bounds its step count and checks an image's signature, all in the
 * caller's bank without changing it.
 */
#include "bank/song_bank.h"

#include <algorithm>
#include <cstring>

namespace tonbrel {

std::string_view SongRecord::name() const {
  const char* start = reinterpret_cast<const char*>(bytes_ + kNameOffset);
  const void* nul = std::memchr(start, '\0', kMaxNameSize);
  std::size_t size =
      nul != nullptr ? static_cast<const char*>(nul) - start : kMaxNameSize;
  return std::string_view(start, size);
}

int bounded_step_count(const SongRecord& song) {
  // The stored count is signed: -32768 gives 0, and 32767 gives 256.
  return std::clamp(song.step_count(), 0, kStepsPerPart);
}

bool has_bank_signature(const SongBank& bank) {
  return std::memcmp(bank.image, kSignature, kSignatureSize) == 0;
}

}  // namespace tonbrel
