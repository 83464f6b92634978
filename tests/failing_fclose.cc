// Preloaded into tonbrel by the tests: every fclose closes the stream and
// then reports a failure, as a close that loses data on a network file
// system would.

#include <dlfcn.h>

#include <cstdio>

extern "C" int fclose(std::FILE* stream) {
  using Fclose = int (*)(std::FILE*);
  auto real_fclose = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
  real_fclose(stream);
  return EOF;
}
