// Cost of the tween manager's per-frame pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tween/TweenManager.h"

namespace {

constexpr float kFrameDt = 1.0f / 60.0f;

// 10,000 float tweens looping forever over a mix of curves and durations, one Update per
// iteration: the steady state of a busy scene.
void BM_UpdateActiveFloatTweens(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  engine::TweenManager tweens;
  tweens.Reserve(count);
  std::vector<float> values(count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    float* slot = &values[i];
    tweens
        .TweenFloat([slot] { return *slot; }, [slot](const float& v) { *slot = v; },
                    1.0f + static_cast<float>(i % 7), 0.5f + 0.1f * static_cast<float>(i % 10))
        .SetEase(static_cast<engine::Ease>(i % engine::kEaseCount))
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  tweens.Update(kFrameDt, kFrameDt);  // every tween past its start
  for (auto _ : state) {
    tweens.Update(kFrameDt, kFrameDt);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UpdateActiveFloatTweens)->Arg(10000);

// Short tweens started and finished every frame: records come back from the pool.
void BM_StartAndFinishTweens(benchmark::State& state) {
  const auto perFrame = static_cast<int>(state.range(0));
  engine::TweenManager tweens;
  float value = 0.0f;
  int fired = 0;
  for (auto _ : state) {
    for (int i = 0; i < perFrame; ++i) {
      tweens.TweenFloat([&value] { return value; }, [&value](const float& v) { value = v; }, 1.0f,
                        kFrameDt * 0.5f);
      tweens.DelayedCall(0.0f, [&fired] { ++fired; });
    }
    tweens.Update(kFrameDt, kFrameDt);
  }
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perFrame * 2);
}
BENCHMARK(BM_StartAndFinishTweens)->Arg(100);

}  // namespace
