// The tween pass in steady state must not allocate.
#include <gtest/gtest.h>

#include <vector>

#include "support/alloc/AllocationCounter.h"
#include "engine/tween/TweenManager.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::TweenManager;

// Takes the callable directly, not as a std::function, so the measurement adds no allocation of
// its own.
long AllocationsDuring(const auto& work) {
  AllocationCounter::Start();
  work();
  return AllocationCounter::Stop();
}

TEST(TweenAllocation, SteadyUpdateOfLoopingTweensAllocatesNothing) {
  TweenManager tweens;
  std::vector<float> values(1000, 0.0f);
  int updates = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    // values is never resized after this, so the pointers held by the callbacks stay valid.
    float* slot = &values[i];
    tweens.TweenFloat([slot] { return *slot; }, [slot](const float& v) { *slot = v; }, 5.0f, 0.3f)
        .SetEase(static_cast<Ease>(i % engine::kEaseCount))
        .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart)
        .OnUpdate([&updates] { ++updates; });
  }
  // The first update stays outside the count, and with it the one-time work of starting the
  // tweens.
  tweens.Update(0.016f, 0.016f);
  const long allocations = AllocationsDuring([&] {
    for (int frame = 0; frame < 200; ++frame) tweens.Update(0.016f, 0.016f);
  });
  EXPECT_EQ(allocations, 0);
  // One update before the count and 200 inside it, for each of 1000 tweens.
  EXPECT_EQ(updates, 201 * 1000);
}

TEST(TweenAllocation, TweensStartedAndEndedEveryFrameReuseTheirRecords) {
  TweenManager tweens;
  float value = 0.0f;
  int calls = 0;
  auto frame = [&] {
    for (int i = 0; i < 50; ++i) {
      tweens.TweenFloat([&value] { return value; }, [&value](const float& v) { value = v; }, 1.0f,
                        0.01f);
      tweens.DelayedCall(0.0f, [&calls] { ++calls; });
    }
    // Both kinds end within this update: 0.01 s is shorter than the step of 0.016 s, and the
    // delayed call waits 0 s.
    tweens.Update(0.016f, 0.016f);
  };
  for (int i = 0; i < 3; ++i) frame();  // warm-up: the pool reaches its size
  const long allocations = AllocationsDuring([&] {
    for (int i = 0; i < 100; ++i) frame();
  });
  EXPECT_EQ(allocations, 0);
  // 3 warm-up frames and 100 counted ones, with 50 calls in each.
  EXPECT_EQ(calls, 103 * 50);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
