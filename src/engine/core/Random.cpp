#include "engine/core/Random.h"

namespace engine {

void Random::InitState(uint64_t seed) {
  s_seed = seed;
  s_engine.seed(seed);
}

float Random::value() {
  // 24 random bits over 2^24 - 1 reaches both 0 and 1 exactly, like the engine's value.
  constexpr uint64_t kMax = (1u << 24) - 1;
  return static_cast<float>(s_engine() >> 40) / static_cast<float>(kMax);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection sampling keeps the draw unbiased for every span.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do {
    r = s_engine();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  return min + (max - min) * value();
}

}  // namespace engine
