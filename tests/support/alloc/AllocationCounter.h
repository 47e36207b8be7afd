#pragma once

// Counts heap allocations made on the calling thread between Start and Stop, for tests and
// benchmarks that prove a steady state allocates nothing. The counting operator new / delete
// replacements live in AllocationCounter.cpp and serve the whole executable; allocators of
// libraries with hooks of their own (Detour's) report through Note().
// Debug switch: STACKWORKS_ALLOC_BACKTRACE=N prints the call stacks of the first N allocations
// counted, at Stop.
class AllocationCounter {
 public:
  static void Start();
  // Allocations on this thread since Start; counting stops.
  static long Stop();
  // Allocations on this thread since Start, counting going on.
  static long Count();
  // Counts one allocation made outside operator new.
  static void Note();
};
