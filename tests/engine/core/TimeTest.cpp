/*
 * Drives the static game clock frame by frame and checks its scaled, unscaled and real-time
 * readings. Resetting with false makes time advance only through BeginFrame, which keeps results
 * exact; the last test passes true to use the real clock.
 */
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <limits>

using engine::Time;

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(false); }
  void TearDown() override { Time::Reset(false); }
};

TEST_F(TimeTest, FixedFramesAdvanceEveryClock) {
  for (int i = 0; i < 60; ++i) Time::BeginFrame(1.0f / 60.0f);
  EXPECT_EQ(Time::frameCount(), 60);
  // Sixty steps of 1/60 add up to 1 only within float rounding.
  EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

// A scale of 0.5 turns a 0.1 frame into 0.05; negative and NaN scales act as 0.
TEST_F(TimeTest, TimeScaleScalesOnlyGameTime) {
  struct Case {
    float scale;
    float expectScaled;
  } cases[] = {{0.5f, 0.05f}, {0.0f, 0.0f}, {2.0f, 0.2f}, {-1.0f, 0.0f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Case& c : cases) {
    Time::Reset(false);
    Time::setTimeScale(c.scale);
    Time::BeginFrame(0.1f);
    EXPECT_NEAR(Time::deltaTime(), c.expectScaled, 1e-6f) << "scale " << c.scale;
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.1f);
  }
}

TEST_F(TimeTest, BadFrameTimesCountAsZero) {
  Time::BeginFrame(-1.0f);
  Time::BeginFrame(std::numeric_limits<float>::infinity());
  // The frames are still counted although they add no time.
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_EQ(Time::time(), 0.0f);
  EXPECT_EQ(Time::unscaledTime(), 0.0f);
}

TEST_F(TimeTest, FixedDeltaTimeRejectsNonPositive) {
  Time::setFixedDeltaTime(0.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  Time::setFixedDeltaTime(0.01f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
}

TEST_F(TimeTest, RealClockMovesWithoutFrames) {
  Time::Reset(true);
  const float a = Time::realtimeSinceStartup();
  // Volatile keeps the compiler from removing the loop that passes the time.
  volatile double sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + i;
  EXPECT_GE(Time::realtimeSinceStartup(), a);
  EXPECT_EQ(Time::frameCount(), 0);
}
