#include "cli/exit_status.h"
#include "cli/tonbrel.h"
#include "util/output_writer.h"
#include "util/platform.h"

namespace {

int standard_output = tonbrel::kStandardOutput;
int standard_error = tonbrel::kStandardError;
tonbrel::OutputWriter out(tonbrel::file_sink, &standard_output);
tonbrel::OutputWriter err(tonbrel::file_sink, &standard_error);

}  // namespace

int main(int argc, char** argv) {
  tonbrel::use_binary_standard_streams();
  return static_cast<int>(tonbrel::run_tonbrel(argc, argv, out, err));
}
