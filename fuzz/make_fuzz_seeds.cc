// Writes the hostile seed banks of the fuzz corpus, each after the input's
// leading argument bytes: a byte n and n % 8 bytes of first argument.
//
// usage: make_fuzz_seeds FOLDER

#include <cstdio>
#include <string>

#include "bank/hostile_banks.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_fuzz_seeds FOLDER\n", stderr);
    return 1;
  }
  std::string folder = argv[1];
  // Each seed picks a different first argument.
  const char* arguments[] = {"19", "-l", "7x", ""};
  bool ok = true;
  int i = 0;
  for (const tonbrel::HostileBank& hostile : tonbrel::hostile_banks()) {
    ok = ok && write_seed(folder + "/" + hostile.title, arguments[i++ % 4],
                          hostile.bank);
  }
  if (!ok) {
    std::fputs("make_fuzz_seeds: cannot write the seeds\n", stderr);
    return 1;
  }
  return 0;
}
