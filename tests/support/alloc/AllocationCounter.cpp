#include "support/alloc/AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Per thread, so that other threads (a loopback server, the logger) never show up in a count.
thread_local bool t_counting = false;
thread_local long t_count = 0;

// STACKWORKS_ALLOC_BACKTRACE=N (a debug switch, off unless set): the first N counted
// allocations keep their call stacks, and Stop prints them to stderr as "module+offset" lines
// (addr2line -f -C -e MODULE OFFSET names them). The stacks live in fixed arrays, so that
// recording one allocates nothing itself.
constexpr int kMaxTraces = 4096;
constexpr int kTraceDepth = 24;
struct Trace {
  int depth = 0;
  void* frames[kTraceDepth];
};
Trace g_traces[kMaxTraces];
int g_traceLimit = -1;  // -1: not read yet
int g_traced = 0;
thread_local bool t_inBacktrace = false;

int TraceLimit() {
  if (g_traceLimit < 0) {
    const char* text = std::getenv("STACKWORKS_ALLOC_BACKTRACE");
    const int wanted = text ? std::atoi(text) : 0;
    g_traceLimit = wanted < 0 ? 0 : (wanted > kMaxTraces ? kMaxTraces : wanted);
    // backtrace() loads its unwinder on first use, which allocates: do it before counting.
    if (g_traceLimit > 0) {
      void* frame[1];
      t_inBacktrace = true;
      backtrace(frame, 1);
      t_inBacktrace = false;
    }
  }
  return g_traceLimit;
}

void Record() {
  if (t_inBacktrace || g_traced >= TraceLimit()) return;
  t_inBacktrace = true;
  Trace& trace = g_traces[g_traced++];
  trace.depth = backtrace(trace.frames, kTraceDepth);
  t_inBacktrace = false;
}

void PrintTraces() {
  for (int i = 0; i < g_traced; ++i) {
    std::fprintf(stderr, "allocation %d after Start:\n", i + 1);
    for (int f = 0; f < g_traces[i].depth; ++f) {
      Dl_info info{};
      void* address = g_traces[i].frames[f];
      if (dladdr(address, &info) && info.dli_fname)
        std::fprintf(stderr, "  %s+%#lx\n", info.dli_fname,
                     static_cast<unsigned long>(static_cast<char*>(address) -
                                                static_cast<char*>(info.dli_fbase)));
      else
        std::fprintf(stderr, "  %p\n", address);
    }
  }
  g_traced = 0;
}
}  // namespace

void AllocationCounter::Start() {
  t_count = 0;
  t_counting = true;
  TraceLimit();
}

long AllocationCounter::Stop() {
  t_counting = false;
  PrintTraces();
  return t_count;
}

long AllocationCounter::Count() {
  return t_count;
}

void AllocationCounter::Note() {
  if (!t_counting) return;
  ++t_count;
  Record();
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
