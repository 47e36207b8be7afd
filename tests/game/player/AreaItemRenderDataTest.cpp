/*
 * Checks the record that moves an item from a start pose to a target pose. The parameterised test
 * feeds time steps to UpdateFlyTime and compares the pose, scale and state after the last one. The
 * single tests fix what InitData leaves untouched, how RefreshTarget restarts a flight from the
 * present pose, and what a trip through the reference pool resets.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/ReferencePool.h"
#include "game/player/AreaItemRenderData.h"

namespace {

using game::AreaItemRenderData;
using game::ItemPosRotInfo;
using State = AreaItemRenderData::State;
using V3 = engine::Vector3;

struct FlightCase {
  // Also becomes part of the gtest test name, so it must be unique within the suite and use only
  // letters, digits and underscores.
  std::string name;
  float flyAllTime;
  // Fed to UpdateFlyTime in order. The expectations describe the record after the last step, and
  // nothing is checked in between.
  std::vector<float> steps;
  bool bezier;
  State expectedState;
  V3 expectedPos;
  V3 expectedRot;
  // The start scale, 0.2, for as long as the item flies, and the target scale, 1.5, once it lands;
  // scale is not interpolated.
  float expectedScale;
};

// Lets gtest print a failing case by its name; without it the parameter would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const FlightCase& c) {
  return os << c.name;
}

// Every case flies from (0, 0, 0) rot (0, 0, 0) scale 0.2 to (4, 8, -2) rot (1, -2, 3) scale 1.5,
// with middlePos (2, 10, 0) for Bezier flights. Step sizes are powers of two so sums are exact.
class FlightStepTest : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FlightStepTest, LandsWhereAndWhenTheStepRuleSays) {
  const FlightCase& c = GetParam();
  AreaItemRenderData data;
  ItemPosRotInfo start(V3(0.0f), V3(0.0f));
  start.scale = 0.2f;
  ItemPosRotInfo target(V3(4, 8, -2), V3(1, -2, 3));
  target.scale = 1.5f;
  data.InitData(ConfigPB::AdvItem, State::Flying, start, target, 7);
  data.flyAllTime = c.flyAllTime;
  data.bBezierFly = c.bezier;
  data.middlePos = V3(2, 10, 0);

  bool ended = false;
  // Each call overwrites the result, so ended tells whether the last step finished the flight.
  for (float step : c.steps) ended = data.UpdateFlyTime(step);

  EXPECT_EQ(data.state, c.expectedState);
  EXPECT_EQ(ended, c.expectedState == State::Fixed);
  EXPECT_FLOAT_EQ(data.currPosRot.pos.x, c.expectedPos.x);
  EXPECT_FLOAT_EQ(data.currPosRot.pos.y, c.expectedPos.y);
  EXPECT_FLOAT_EQ(data.currPosRot.pos.z, c.expectedPos.z);
  EXPECT_FLOAT_EQ(data.currPosRot.rot.x, c.expectedRot.x);
  EXPECT_FLOAT_EQ(data.currPosRot.rot.y, c.expectedRot.y);
  EXPECT_FLOAT_EQ(data.currPosRot.rot.z, c.expectedRot.z);
  EXPECT_FLOAT_EQ(data.currPosRot.scale, c.expectedScale);
  if (c.expectedState == State::Fixed) {
    EXPECT_FALSE(data.bBezierFly);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flights, FlightStepTest,
    ::testing::Values(
        // A zero-length flight ends on the first positive step, exactly on its target.
        FlightCase{"ZeroLengthEndsOnFirstStep",
                   0.0f,
                   {0.0078125f},
                   false,
                   State::Fixed,
                   V3(4, 8, -2),
                   V3(1, -2, 3),
                   1.5f},
        // ... but a step of no time leaves it flying (sitting on the target, no 0 / 0).
        FlightCase{"ZeroLengthNoTimeStillFlying",
                   0.0f,
                   {0.0f},
                   false,
                   State::Flying,
                   V3(4, 8, -2),
                   V3(1, -2, 3),
                   0.2f},
        FlightCase{"HalfWayStraight",
                   0.5f,
                   {0.25f},
                   false,
                   State::Flying,
                   V3(2, 4, -1),
                   V3(0.5f, -1, 1.5f),
                   0.2f},
        // flyTime equal to flyAllTime is a flying frame at t = 1; the scale is untouched.
        FlightCase{"EqualityStillFlying",
                   0.5f,
                   {0.25f, 0.25f},
                   false,
                   State::Flying,
                   V3(4, 8, -2),
                   V3(1, -2, 3),
                   0.2f},
        FlightCase{"ExceededSnapsWithScale",
                   0.5f,
                   {0.25f, 0.25f, 0.0078125f},
                   false,
                   State::Fixed,
                   V3(4, 8, -2),
                   V3(1, -2, 3),
                   1.5f},
        // Bezier at t = 0.5: a quarter of each end plus half the control point.
        FlightCase{"BezierHalfWay",
                   1.0f,
                   {0.5f},
                   true,
                   State::Flying,
                   V3(2, 7, -0.5f),
                   V3(0.5f, -1, 1.5f),
                   0.2f},
        FlightCase{"BezierQuarter",
                   1.0f,
                   {0.25f},
                   true,
                   State::Flying,
                   V3(0.0625f * 4 + 0.375f * 2, 0.0625f * 8 + 0.375f * 10, 0.0625f * -2),
                   V3(0.25f, -0.5f, 0.75f),
                   0.2f}),
    [](const auto& info) { return info.param.name; });

TEST(AreaItemRenderDataTest, RotationInterpolatesWithoutWrapping) {
  AreaItemRenderData data;
  data.InitData(ConfigPB::NorItem, State::Flying, ItemPosRotInfo(V3(0.0f), V3(0, 3.0f, 0)),
                ItemPosRotInfo(V3(0.0f), V3(0, -3.0f, 0)), 1);
  // With a total of 1 the single step of 0.5 is itself the fraction t, and the angle is 3 + (-3 -
  // 3) * 0.5 = 0.
  data.flyAllTime = 1.0f;
  data.UpdateFlyTime(0.5f);
  // Half way between 3 and -3 as plain numbers is 0, not the short way round through pi.
  EXPECT_FLOAT_EQ(data.currPosRot.rot.y, 0.0f);
}

// The fields set before the call must survive it. A caller that reuses a record therefore has to
// set flyTime itself, or the new flight starts part of the way in: here at 0.75 of 2 seconds.
TEST(AreaItemRenderDataTest, InitDataLeavesFlightTimesAndLayoutAlone) {
  AreaItemRenderData data;
  data.flyAllTime = 2.0f;
  data.flyTime = 0.75f;
  data.relativePos = V3(1, 2, 3);
  data.bBezierFly = true;
  ItemPosRotInfo start(V3(1, 1, 1));
  start.scale = 0.1f;
  data.InitData(ConfigPB::Money, State::Flying, start, ItemPosRotInfo(V3(5, 5, 5)), 42);

  EXPECT_EQ(data.itemType, ConfigPB::Money);
  EXPECT_EQ(data.renderIndex, 42);
  EXPECT_EQ(data.currPosRot, start);
  EXPECT_EQ(data.startFlyPosRot, start);
  EXPECT_EQ(data.targetFlyPosRot, ItemPosRotInfo(V3(5, 5, 5)));
  EXPECT_FLOAT_EQ(data.flyAllTime, 2.0f);
  EXPECT_FLOAT_EQ(data.flyTime, 0.75f);
  EXPECT_EQ(data.relativePos, V3(1, 2, 3));
  EXPECT_TRUE(data.bBezierFly);
}

TEST(AreaItemRenderDataTest, RefreshTargetStartsFromWhereTheItemIsNow) {
  AreaItemRenderData data;
  ItemPosRotInfo start(V3(0.0f));
  start.scale = 0.1f;
  data.InitData(ConfigPB::NorItem, State::Fixed, start, start, 3);
  // Moves the item away from the pose InitData gave it, so the check on startFlyPosRot can tell
  // the present pose from the old start.
  data.currPosRot = ItemPosRotInfo(V3(2, 3, 4), V3(0.5f, 0, 0));
  data.currPosRot.scale = 0.6f;
  // A stale clock, far beyond the default flight time of 0.5. If RefreshTarget kept it, the next
  // step would land the item at once.
  data.flyTime = 9.0f;
  ItemPosRotInfo target(V3(7, 7, 7), V3(0, 1, 0));
  // Different from 1, so the full-size scale checked below must come from RefreshTarget and not
  // from the argument.
  target.scale = 0.25f;

  data.RefreshTarget(target);

  EXPECT_EQ(data.state, State::Flying);
  EXPECT_EQ(data.startFlyPosRot, data.currPosRot);
  EXPECT_EQ(data.targetFlyPosRot.pos, V3(7, 7, 7));
  EXPECT_EQ(data.targetFlyPosRot.rot, V3(0, 1, 0));
  EXPECT_FLOAT_EQ(data.targetFlyPosRot.scale, 1.0f);  // always lands at full size
  EXPECT_FLOAT_EQ(data.flyTime, 0.0f);
}

TEST(AreaItemRenderDataTest, PooledRecordComesBackClearedButKeepsItsType) {
  auto* data = engine::ReferencePool::Acquire<AreaItemRenderData>();
  // The fields checked for a reset are first given values other than their defaults, so one that
  // the pool fails to clear shows up below.
  data->InitData(ConfigPB::Money, State::Flying, ItemPosRotInfo(V3(1, 2, 3), V3(1, 1, 1)),
                 ItemPosRotInfo(V3(4, 5, 6)), 9);
  data->currPosRot.scale = data->startFlyPosRot.scale = data->targetFlyPosRot.scale = 0.3f;
  data->relativePos = V3(1, 1, 1);
  data->flyTime = 1.0f;
  data->flyAllTime = 3.0f;
  data->bBezierFly = data->bFlyEndDel = true;
  data->middlePos = V3(9, 9, 9);
  // From here the record belongs to the pool. The old pointer is only compared with the next one
  // and is not read through.
  engine::ReferencePool::Release(data);
  auto* again = engine::ReferencePool::Acquire<AreaItemRenderData>();
  // Without the same record back, the checks below could pass on a newly built object that never
  // went through the reset.
  ASSERT_EQ(again, data);  // the pool hands the parked record back

  // A newly built record supplies the expected default poses, so these checks follow the defaults
  // if they change.
  const AreaItemRenderData fresh;
  // The type is the one field here that outlives the pool, so whoever acquires a record must set
  // it before use.
  EXPECT_EQ(again->itemType, ConfigPB::Money);
  EXPECT_EQ(again->renderIndex, 0);
  EXPECT_EQ(again->state, State::Fixed);
  EXPECT_EQ(again->relativePos, V3(0.0f));
  EXPECT_EQ(again->currPosRot, fresh.currPosRot);
  EXPECT_EQ(again->startFlyPosRot, fresh.startFlyPosRot);
  EXPECT_EQ(again->targetFlyPosRot, fresh.targetFlyPosRot);
  EXPECT_FLOAT_EQ(again->currPosRot.scale, 1.0f);
  EXPECT_FLOAT_EQ(again->flyTime, 0.0f);
  EXPECT_FLOAT_EQ(again->flyAllTime, 0.5f);
  EXPECT_FLOAT_EQ(fresh.flyAllTime, 0.5f);
  EXPECT_FALSE(again->bBezierFly);
  EXPECT_FALSE(again->bFlyEndDel);
  EXPECT_EQ(again->middlePos, V3(0.0f));
  engine::ReferencePool::Release(again);
}

}  // namespace
