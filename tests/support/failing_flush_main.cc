// tonbrel-import whose flush of the bank's folder fails after the rename,
// as no file system here can be made to fail it.

#include <cerrno>

#include "cli/tonbrel_import.h"

namespace {

tonbrel::Problem failing_flush(const char*) {
  return tonbrel::system_problem(EIO);
}

}  // namespace

int main(int argc, char** argv) {
  return tonbrel::tonbrel_import_main(argc, argv, failing_flush);
}
