#pragma once

// Counts heap allocations made through operator new between Start and Stop. The replacement
// operators live in AllocationCounter.cpp and serve the whole test binary.
class AllocationCounter {
 public:
  static void Start();
  // Allocations since Start.
  static long Stop();
};
