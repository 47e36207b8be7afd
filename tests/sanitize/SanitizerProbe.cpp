// A program that commits one fault of the kind named on its command line. The sanitized build
// runs it under ctest to show that each kind fails its test: a leak at exit, undefined
// behaviour, a read of freed memory.
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

int* volatile g_kept = nullptr;

int Leak() {
  g_kept = new int[16];
  g_kept = nullptr;  // the only pointer is gone: LeakSanitizer reports it at exit
  return 0;
}

int SignedOverflow() {
  volatile int big = INT_MAX;
  const int sum = big + 1;
  return sum == INT_MIN ? 0 : 1;
}

int UseAfterFree() {
  int* values = new int[4]{1, 2, 3, 4};
  delete[] values;
  g_kept = values;
  return g_kept[2] == 3 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "leak") == 0) return Leak();
  if (argc == 2 && std::strcmp(argv[1], "signed-overflow") == 0) return SignedOverflow();
  if (argc == 2 && std::strcmp(argv[1], "use-after-free") == 0) return UseAfterFree();
  std::fprintf(stderr, "usage: sanitizer_probe leak|signed-overflow|use-after-free\n");
  return 2;
}
