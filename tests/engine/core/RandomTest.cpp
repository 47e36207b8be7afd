/*
 * Checks the shared random generator for repeatable seeds, range limits and an even spread. Tests
 * seed it first where the drawn sequence matters, so their results do not depend on earlier draws.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

using engine::Random;

TEST(Random, SameSeedRepeatsTheSequence) {
  Random::InitState(42);
  std::vector<float> a;
  for (int i = 0; i < 50; ++i) a.push_back(Random::value());
  Random::InitState(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(a[i], Random::value());
}

TEST(Random, IntRangeExcludesMaxAndCoversEveryValue) {
  Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  // The possible values are -2, -1, 0, 1 and 2.
  EXPECT_EQ(seen.size(), 5u);
}

TEST(Random, EmptyIntRangeGivesMin) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 1), 5);
}

TEST(Random, FloatRangeStaysInsideBothEnds) {
  Random::InitState(3);
  for (int i = 0; i < 2000; ++i) {
    float v = Random::Range(1.5f, 2.5f);
    ASSERT_GE(v, 1.5f);
    ASSERT_LE(v, 2.5f);
    // Swapped ends must give the same interval.
    float w = Random::Range(2.5f, 1.5f);
    ASSERT_GE(w, 1.5f);
    ASSERT_LE(w, 2.5f);
  }
  EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

TEST(Random, ValueIsUniformEnough) {
  Random::InitState(11);
  int buckets[10] = {};
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // value() may return exactly 1, which would index bucket 10; the cap puts it in the last one.
    buckets[std::min(9, static_cast<int>(v * 10))]++;
  }
  for (int b : buckets) EXPECT_NEAR(b, n / 10, n / 100);
}
