#pragma once

// Counts heap allocations made through the global operator new between Start and Stop. The
// replacement operators live in AllocationCounter.cpp and serve the whole test binary.
class AllocationCounter {
 public:
  static void Start();
  static long Stop();  // allocations since Start
};
