#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one random source of the game, seeded once per run so that a seed repeats a run.
class Random {
 public:
  static void InitState(uint64_t seed);
  static uint64_t seed() { return s_seed; }
  // Uniform in [0, 1], both ends included.
  static float value();
  // Uniform integer in [min, maxExclusive); returns min when the range is empty.
  static int Range(int min, int maxExclusive);
  // Uniform float in [min, max], both ends included; the order of the ends does not matter.
  static float Range(float min, float max);

 private:
  static inline uint64_t s_seed = 0;
  static inline std::mt19937_64 s_engine{0};
};

}  // namespace engine
