/*
 * Replaces the global new and delete operators with ones built on malloc and free, and counts
 * requests while a shared flag is raised. Start zeroes the count, and Stop lowers the flag before
 * returning it.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

void AllocationCounter::Start() {
  g_allocations = 0;
  g_counting = true;
}

long AllocationCounter::Stop() {
  g_counting = false;
  return g_allocations;
}

// The replacements pair malloc with free by design; GCC cannot see that across operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  // malloc(0) may return null, which would look like failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
