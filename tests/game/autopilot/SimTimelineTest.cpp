#include "game/autopilot/SimTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace game {
namespace {

// Runs a clock of `frames` frames of `dt` (summed the way the sim does: frames x float dt)
// and records the frame count as the gold at every frame the timeline asks for.
std::vector<SimTimeline::Sample> RunClock(SimTimeline& timeline, float dt, int frames) {
  for (int ran = 1; ran <= frames; ++ran) {
    const double now = static_cast<double>(ran) * dt;
    if (timeline.Due(now)) timeline.Record(now, ran, 2 * ran, ran / 100);
  }
  return timeline.Samples();
}

struct ClockCase {
  const char* name;
  float dt;
  int frames;
  double step;
  // Expected: how many samples, and the frame that the first and last were taken at.
  size_t count;
  int firstFrame;
  int lastFrame;
};

class TimelineClock : public testing::TestWithParam<ClockCase> {};

TEST_P(TimelineClock, SamplesEveryStepOnceAtTheFirstFramePastIt) {
  const ClockCase& c = GetParam();
  SimTimeline timeline(c.step);
  const std::vector<SimTimeline::Sample> samples = RunClock(timeline, c.dt, c.frames);
  ASSERT_EQ(samples.size(), c.count);
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_DOUBLE_EQ(samples[i].t, static_cast<double>(i + 1) * timeline.StepSeconds()) << i;
  if (samples.empty()) return;
  EXPECT_EQ(samples.front().gold, c.firstFrame);
  EXPECT_EQ(samples.back().gold, c.lastFrame);
  EXPECT_EQ(samples.back().totalGold, 2 * c.lastFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, TimelineClock,
    testing::Values(
        // 1/60 as a float sums to a hair over (or under) each step: still one sample per step,
        // at frame 600, 1200, ...
        ClockCase{"sixtieth", 1.0f / 60.0f, 108000, 10.0, 180, 600, 108000},
        // 0.04 as a float lies below 0.04: frame 250 reads 9.9999998 and counts as on the step.
        ClockCase{"below_step", 0.04f, 1000, 10.0, 4, 250, 1000},
        // A frame time that does not divide the step: the first frame past it.
        ClockCase{"uneven", 3.0f, 10, 10.0, 3, 4, 10},
        // A run shorter than one step has no sample.
        ClockCase{"short", 0.5f, 10, 10.0, 0, 0, 0},
        // A step of zero falls back to the default ten seconds.
        ClockCase{"default_step", 1.0f, 35, 0.0, 3, 10, 30}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(SimTimelineTest, AFrameThatPassesSeveralStepsRecordsEachWithItsValues) {
  SimTimeline timeline(10.0);
  timeline.Record(5.0, 1, 1, 1);
  EXPECT_TRUE(timeline.Samples().empty());
  timeline.Record(35.0, 7, 9, 3);
  const std::vector<SimTimeline::Sample> expected = {
      {10.0, 7, 9, 3}, {20.0, 7, 9, 3}, {30.0, 7, 9, 3}};
  EXPECT_EQ(timeline.Samples(), expected);
  EXPECT_FALSE(timeline.Due(39.9));
  EXPECT_TRUE(timeline.Due(40.0));
}

}  // namespace
}  // namespace game
