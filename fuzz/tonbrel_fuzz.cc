// Fuzzes everything tonbrel does with a bank: the first argument, the read
// and check of the image, the song list and all twenty sheets, written
// through the output layer into a sink that counts and drops the bytes.
//
// Input: one byte n, then n % 8 bytes of first argument, then the bank file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bank/song_bank.h"
#include "cli/run_request.h"
#include "cli/song_list.h"
#include "sheet/score_sheet.h"
#include "util/output_writer.h"

namespace {

constexpr std::size_t kMaxArgumentSize = 8;

tonbrel::SongBank bank;
std::size_t bytes_written = 0;

int counting_sink(void*, const char*, std::size_t size) {
  bytes_written += size;
  return 0;
}

tonbrel::OutputWriter out(counting_sink, nullptr);

void write_everything() {
  tonbrel::write_song_list(bank, out);
  for (int song = 0; song < tonbrel::kSongCount; ++song) {
    tonbrel::write_score_sheet(bank, song, out);
  }
  if (out.flush() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  std::size_t argument_size = (data[0] % kMaxArgumentSize);
  if (size < 1 + argument_size) return 0;
  char argument[kMaxArgumentSize + 1] = {};
  std::memcpy(argument, data + 1, argument_size);
  const char* argv[] = {"tonbrel", argument, "bank", nullptr};
  tonbrel::ParsedRequest parsed = tonbrel::parse_run_request(3, argv);
  if (parsed.error == tonbrel::RequestError::None &&
      parsed.request.mode == tonbrel::RunMode::Sheet &&
      (parsed.request.song_index < 0 ||
       parsed.request.song_index >= tonbrel::kSongCount)) {
    std::abort();
  }

  const std::uint8_t* file_bytes = data + 1 + argument_size;
  std::size_t file_size = size - 1 - argument_size;
  // An empty in-memory stream cannot be opened; it is a short file anyway.
  if (file_size == 0) return 0;
  std::FILE* file =
      fmemopen(const_cast<std::uint8_t*>(file_bytes), file_size, "rb");
  if (file == nullptr) std::abort();
  tonbrel::BankLoadResult load = tonbrel::read_song_bank(file, bank);
  bool loads = file_size >= tonbrel::kBankSize &&
               std::memcmp(file_bytes, tonbrel::kSignature,
                           tonbrel::kSignatureSize) == 0;
  if ((load.error == tonbrel::BankLoadError::None) != loads) std::abort();
  if (load.error != tonbrel::BankLoadError::None) return 0;
  write_everything();
  tonbrel::close_song_bank(load.file);
  return 0;
}
