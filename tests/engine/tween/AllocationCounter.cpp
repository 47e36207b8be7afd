/*
 * Replaces the global operator new and delete with malloc and free, and counts calls to new while
 * the flag set by Start is on.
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

void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  // malloc(0) may return null, which would look like a failure here, so size 0 asks for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
