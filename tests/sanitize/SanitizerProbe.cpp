// A program that commits one fault of the kind named on its command line. The sanitized build
// runs it under ctest to show that each kind fails its test: a leak at exit, undefined
// behaviour, a read of freed memory. The dynamic-tls case is the other way round: it must end
// cleanly, showing that the leak check at exit copes with a library's thread-local storage.
#include <dlfcn.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Chunks of the size of the library's thread-local block, kept (and so no leak) while they push
// the next one of that size to where it is wanted.
std::array<void*, 4096> g_filler{};

// Places the main thread's block of the library's thread-local storage 16 bytes past a page, the
// offset where older sanitizer runtimes take a block for glibc 2.19's own allocation and read the
// words before it as its bounds, and keeps a heap block reachable only through it. Exits 0 when
// the leak check neither crashes on that block nor reports the one behind it; 2 when the block
// cannot be placed.
int DynamicTls(const char* library) {
  void* handle = dlopen(library, RTLD_NOW);
  if (handle == nullptr) {
    std::fprintf(stderr, "cannot open %s: %s\n", library, dlerror());
    return 2;
  }
  using SlotFunction = void** (*)();
  const auto slot = reinterpret_cast<SlotFunction>(dlsym(handle, "SanitizerProbeSlot"));
  if (slot == nullptr) {
    std::fprintf(stderr, "%s has no SanitizerProbeSlot\n", library);
    return 2;
  }
  // Chunks of one size follow each other at a fixed stride: fill until the next starts at 16.
  g_filler[0] = std::malloc(sizeof(void*));
  g_filler[1] = std::malloc(sizeof(void*));
  const auto stride =
      reinterpret_cast<std::uintptr_t>(g_filler[1]) - reinterpret_cast<std::uintptr_t>(g_filler[0]);
  size_t used = 2;
  while (used < g_filler.size() &&
         (reinterpret_cast<std::uintptr_t>(g_filler[used - 1]) + stride) % 4096 != 16)
    g_filler[used++] = std::malloc(sizeof(void*));
  void** block = slot();  // the first use: glibc allocates the block now
  const auto offset = reinterpret_cast<std::uintptr_t>(block) % 4096;
  if (offset != 16) {
    std::fprintf(stderr, "the thread-local block is %zu bytes past a page, not 16\n",
                 static_cast<size_t>(offset));
    return 2;
  }
  *block = std::malloc(64);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "leak") == 0) return Leak();
  if (argc == 2 && std::strcmp(argv[1], "signed-overflow") == 0) return SignedOverflow();
  if (argc == 2 && std::strcmp(argv[1], "use-after-free") == 0) return UseAfterFree();
  if (argc == 3 && std::strcmp(argv[1], "dynamic-tls") == 0) return DynamicTls(argv[2]);
  std::fprintf(stderr,
               "usage: sanitizer_probe leak|signed-overflow|use-after-free|"
               "dynamic-tls <library>\n");
  return 2;
}
