// Writes the hostile seed banks of the fuzz corpus, each after the input's
// leading argument bytes: a byte n and n % 8 bytes of first argument.
//
// usage: make_fuzz_seeds FOLDER

#include <cstdio>
#include <random>
#include <string>

#include "bank/bank_builder.h"

namespace {

bool write_seed(const std::string& path, const std::string& argument,
                const tonbrel::BankBuilder& bank) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fputc(static_cast<int>(argument.size()), file);
  std::fputs(argument.c_str(), file);
  bool written =
      std::fwrite(bank.image().data(), bank.image().size(), 1, file) == 1;
  return std::fclose(file) == 0 && written;
}

// Every byte after the signature set to `value`.
tonbrel::BankBuilder filled(unsigned char value) {
  tonbrel::BankBuilder bank;
  for (std::size_t i = tonbrel::kSignatureSize; i < tonbrel::kBankSize; ++i) {
    bank.image()[i] = value;
  }
  return bank;
}

tonbrel::BankBuilder random_bytes() {
  tonbrel::BankBuilder bank;
  std::mt19937 random(20261222);
  for (std::size_t i = tonbrel::kSignatureSize; i < tonbrel::kBankSize; ++i) {
    bank.image()[i] = static_cast<unsigned char>(random());
  }
  return bank;
}

// Largest step counts, no empty steps, every step beginning a note.
tonbrel::BankBuilder extreme_counts() {
  tonbrel::BankBuilder bank = filled(0xC0);
  for (int k = 0; k < tonbrel::kSongCount; ++k) {
    bank.song(k)
        .step_count(k % 2 == 0 ? 0x7FFF : 257)
        .name(std::string(96, '<'));
  }
  return bank;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_fuzz_seeds FOLDER\n", stderr);
    return 1;
  }
  std::string folder = argv[1];
  bool ok = write_seed(folder + "/all-ff", "19", filled(0xFF)) &&
            write_seed(folder + "/all-zero", "-l", filled(0x00)) &&
            write_seed(folder + "/random", "7x", random_bytes()) &&
            write_seed(folder + "/extreme-counts", "", extreme_counts());
  if (!ok) {
    std::fputs("make_fuzz_seeds: cannot write the seeds\n", stderr);
    return 1;
  }
  return 0;
}
