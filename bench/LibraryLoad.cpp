// Loads shared libraries one after another into a fresh process and prints
// how long each took, one "nanoseconds path" line per library. Given in an
// order where every library follows its own dependencies, each figure is what
// that library alone costs at load: mapping, relocation and its constructors.
// Built against the C library only, so that nothing but the libraries named
// is in the process before they are loaded.
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>

namespace {

long long Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const long long start = Now();
    // Lazy binding, as the program's own start-up does.
    void* handle = dlopen(argv[i], RTLD_LAZY | RTLD_GLOBAL);
    const long long took = Now() - start;
    if (!handle) {
      fprintf(stderr, "%s\n", dlerror());
      return 1;
    }
    printf("%lld %s\n", took, argv[i]);
  }
  return 0;
}
