#include <cstdio>

#include "cli/tonbrel.h"
#include "util/output_writer.h"

namespace {

tonbrel::OutputWriter out(tonbrel::stdio_sink, stdout);
tonbrel::OutputWriter err(tonbrel::stdio_sink, stderr);

}  // namespace

int main(int argc, char** argv) {
  // The writers collect whole chunks; the streams pass them on at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return tonbrel::run_tonbrel(argc, argv, out, err);
}
