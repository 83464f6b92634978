// Writes the seeds of the fuzz corpus: the demo bank and each hostile bank,
// as a two-argument run whose bank path is the bank file, whose streams
// never fail, and whose first argument differs from seed to seed.
//
// usage: make_fuzz_seeds FOLDER DEMO_BANK

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/hostile_banks.h"

namespace {

// Two arguments, the bank file as the path, standard output never failing,
// standard error never failing.
constexpr unsigned char kHeader[] = {2, 0, 0xFF, 0xFF, 0};

bool write_seed(const std::string& path, const std::string& first_argument,
                const std::string& bank) {
  std::ofstream seed(path, std::ios::binary);
  seed.write(reinterpret_cast<const char*>(kHeader), sizeof(kHeader));
  seed.put(static_cast<char>(first_argument.size()));
  seed << first_argument << bank;
  return static_cast<bool>(seed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_fuzz_seeds FOLDER DEMO_BANK\n", stderr);
    return 1;
  }
  std::string folder = argv[1];
  std::ifstream demo_file(argv[2], std::ios::binary);
  std::string demo(std::istreambuf_iterator<char>(demo_file), {});
  bool ok = !demo.empty() && write_seed(folder + "/demo", "1", demo) &&
            write_seed(folder + "/demo-list", "-l", demo);
  const char* arguments[] = {"19", "-l", "7x", ""};
  int i = 0;
  for (const tonbrel::HostileBank& hostile : tonbrel::hostile_banks()) {
    const auto& image = hostile.bank.image();
    ok = ok && write_seed(folder + "/" + hostile.title, arguments[i++ % 4],
                          std::string(image.begin(), image.end()));
  }
  if (!ok) {
    std::fputs("make_fuzz_seeds: cannot write the seeds\n", stderr);
    return 1;
  }
  return 0;
}
