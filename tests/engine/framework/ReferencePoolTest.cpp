/*
 * Checks a pool that lends out objects by type: clearing on release, reuse, counters, refused
 * releases, growth in batches and reservation. The pool is static and lasts for the whole process,
 * so tests either compare counters with a reading taken earlier or use a type that no other test
 * touches. Allocations are counted between AllocationCounter::Start() and Stop(), so whatever else
 * could allocate in that stretch is prepared beforehand.
 */
#include "engine/framework/ReferencePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/alloc/AllocationCounter.h"

using engine::IReference;
using engine::ReferencePool;

namespace {
struct Record : IReference {
  int value = 0;
  void Clear() override { value = 0; }
};
struct Other : IReference {
  void Clear() override {}
};
// Used by the growth test alone, so its pool starts empty and the first loop really has to grow
// it.
struct Growing : IReference {
  double payload[4] = {};
  void Clear() override {}
};
// A type of its own, so addCount and unusedCount can be checked as absolute numbers.
struct Reserved : IReference {
  int value = 0;
  void Clear() override { value = 0; }
};
}  // namespace

TEST(ReferencePool, ReleasedObjectsAreClearedAndReused) {
  const auto before = ReferencePool::GetInfo<Record>();
  Record* a = ReferencePool::Acquire<Record>();
  // Any value but 0 would do; it makes the effect of Clear() visible when the object returns.
  a->value = 5;
  ReferencePool::Release(a);
  Record* b = ReferencePool::Acquire<Record>();
  // The object just released is the next one handed out.
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->value, 0);
  ReferencePool::Release(b);
  const auto after = ReferencePool::GetInfo<Record>();
  EXPECT_EQ(after.acquireCount - before.acquireCount, 2u);
  EXPECT_EQ(after.releaseCount - before.releaseCount, 2u);
  EXPECT_EQ(after.usingCount, before.usingCount);
}

TEST(ReferencePool, CountsShowWhatIsInUsePerType) {
  const auto r0 = ReferencePool::GetInfo<Record>();
  const auto o0 = ReferencePool::GetInfo<Other>();
  Record* r1 = ReferencePool::Acquire<Record>();
  Record* r2 = ReferencePool::Acquire<Record>();
  Other* o = ReferencePool::Acquire<Other>();
  EXPECT_EQ(ReferencePool::GetInfo<Record>().usingCount, r0.usingCount + 2);
  EXPECT_EQ(ReferencePool::GetInfo<Other>().usingCount, o0.usingCount + 1);
  ReferencePool::Release(r1);
  ReferencePool::Release(r2);
  ReferencePool::Release(o);
  EXPECT_EQ(ReferencePool::GetInfo<Record>().usingCount, r0.usingCount);
  EXPECT_EQ(ReferencePool::GetInfo<Other>().usingCount, o0.usingCount);
}

TEST(ReferencePool, DoubleReleaseAndForeignObjectsAreRefused) {
  Record* a = ReferencePool::Acquire<Record>();
  ReferencePool::Release(a);
  // Taken after the one valid release, so none of the three calls below may move releaseCount.
  const auto info = ReferencePool::GetInfo<Record>();
  ReferencePool::Release(a);  // second release: refused
  // If this were accepted, the pool could later lend out a pointer to a local that no longer
  // exists.
  Record onStack;
  ReferencePool::Release(&onStack);  // never acquired: refused
  ReferencePool::Release(nullptr);
  EXPECT_EQ(ReferencePool::GetInfo<Record>().releaseCount, info.releaseCount);
  // The pool hands the object out once, not twice.
  Record* x = ReferencePool::Acquire<Record>();
  // Had the second release put `a` back twice, both calls would return the same pointer.
  Record* y = ReferencePool::Acquire<Record>();
  EXPECT_NE(x, y);
  ReferencePool::Release(x);
  ReferencePool::Release(y);
}

// A pool grows in batches (one allocation each, ever larger), and one back at a use it has
// reached before allocates nothing at all.
TEST(ReferencePool, GrowsInBatchesAndAllocatesNothingBelowItsPeak) {
  constexpr int kPeak = 1000;
  std::vector<Growing*> held;
  // Room made in advance keeps the vector's own growth out of the count.
  held.reserve(kPeak);
  AllocationCounter::Start();
  for (int i = 0; i < kPeak; ++i) held.push_back(ReferencePool::Acquire<Growing>());
  const long growing = AllocationCounter::Stop();
  EXPECT_GT(growing, 0);
  // Fewer than 100 allocations for 1000 objects.
  EXPECT_LT(growing, kPeak / 10) << "objects made one at a time";
  for (Growing* g : held) ReferencePool::Release(g);
  // clear() keeps the capacity, so filling the vector again below allocates nothing.
  held.clear();

  AllocationCounter::Start();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kPeak; ++i) held.push_back(ReferencePool::Acquire<Growing>());
    for (Growing* g : held) ReferencePool::Release(g);
    held.clear();
  }
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  // Every object is handed out once at a time.
  for (int i = 0; i < kPeak; ++i) held.push_back(ReferencePool::Acquire<Growing>());
  // Sorting brings equal pointers side by side, so adjacent_find reaching the end means there are
  // no duplicates.
  std::vector<Growing*> sorted = held;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (Growing* g : held) ReferencePool::Release(g);
}

TEST(ReferencePool, ReserveMakesThePeakAtOnceAndNeverShrinks) {
  constexpr size_t kPeak = 300;
  Reserved* early = ReferencePool::Acquire<Reserved>();  // some already in use count towards it
  early->value = 7;
  ReferencePool::Reserve<Reserved>(kPeak);
  // `early` is one of the 300, which leaves 299 unused.
  EXPECT_EQ(ReferencePool::GetInfo<Reserved>().addCount, kPeak);
  EXPECT_EQ(ReferencePool::GetInfo<Reserved>().unusedCount, kPeak - 1);
  EXPECT_EQ(early->value, 7) << "an object in use is left alone";
  ReferencePool::Reserve<Reserved>(kPeak / 2);  // below what the pool owns: nothing to do
  EXPECT_EQ(ReferencePool::GetInfo<Reserved>().addCount, kPeak);

  std::vector<Reserved*> held;
  held.reserve(kPeak);
  AllocationCounter::Start();
  // Starts at 1 because `early` already takes one place: 299 more make the full 300.
  for (size_t i = 1; i < kPeak; ++i) held.push_back(ReferencePool::Acquire<Reserved>());
  for (Reserved* r : held) ReferencePool::Release(r);
  EXPECT_EQ(AllocationCounter::Stop(), 0) << "the reserved peak grew the pool again";
  // The others have been released by now; their pointers are only compared with `early`, not
  // followed.
  held.push_back(early);
  std::sort(held.begin(), held.end());
  EXPECT_EQ(std::adjacent_find(held.begin(), held.end()), held.end());
  ReferencePool::Release(early);
}
