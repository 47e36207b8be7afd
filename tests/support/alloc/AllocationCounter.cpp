#include "support/alloc/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread, so that other threads (a loopback server, the logger) never show up in a count.
thread_local bool t_counting = false;
thread_local long t_count = 0;
}  // namespace

void AllocationCounter::Start() {
  t_count = 0;
  t_counting = true;
}

long AllocationCounter::Stop() {
  t_counting = false;
  return t_count;
}

long AllocationCounter::Count() {
  return t_count;
}

void AllocationCounter::Note() {
  if (t_counting) ++t_count;
}

// The replacements pair malloc with free by design; GCC cannot see that across operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  AllocationCounter::Note();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  AllocationCounter::Note();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  AllocationCounter::Note();
  return std::malloc(size ? size : 1);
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
