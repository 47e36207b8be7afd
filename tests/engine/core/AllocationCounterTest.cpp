// The shared counting allocator must really be in place, or every "allocates nothing" test of
// the suite would pass without measuring anything.
#include "support/alloc/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(AllocationCounter, CountsThisThreadsAllocationsOnly) {
  AllocationCounter::Start();
  auto one = std::make_unique<int>(1);
  std::vector<int> grown(100);
  // Used where the optimizer cannot see, or clang drops both allocations (which C++ allows).
  asm volatile("" : : "r"(one.get()), "r"(grown.data()) : "memory");
  EXPECT_GE(AllocationCounter::Count(), 2);

  const long before = AllocationCounter::Count();
  std::thread other([] {
    for (int i = 0; i < 100; ++i) auto elsewhere = std::make_unique<long>(i);
  });
  other.join();
  const long total = AllocationCounter::Stop();
  // Starting the thread may allocate here; the other thread's hundred allocations do not count
  // on this thread.
  EXPECT_LT(total - before, 10);
  EXPECT_EQ(AllocationCounter::Stop(), total);
}
