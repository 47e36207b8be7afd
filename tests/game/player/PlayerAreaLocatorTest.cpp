/*
 * Checks how PlayerAreaLocator turns an x coordinate and a sorted row of marks into the area the
 * player is in, plus the neighbour when he stands in a border. Even gaps between marks lie inside
 * an area, odd ones between two areas.
 */
#include <gtest/gtest.h>

#include <array>

#include "game/player/PlayerAreaLocator.h"

namespace {

using game::PlayerAreaLocator;

// -1 stands for none: no border, or no area at all.
struct LocateCase {
  float x;
  int area;
  int borderArea;
};

class PlayerAreaLocatorTest : public testing::TestWithParam<LocateCase> {};

// Marks of three areas: inside 0, border 0/1, inside 1, border 1/2, inside 2.
constexpr std::array<float, 6> kMarks{-10.0f, 10.0f, 14.0f, 34.0f, 38.0f, 60.0f};

// x = 36 lies between marks 34 and 38, the fourth gap, hence area 1 with border area 2. Both
// bounds are exclusive, so x = 10 matches neither neighbouring gap.
TEST_P(PlayerAreaLocatorTest, GapGivesAreasInView) {
  const LocateCase c = GetParam();
  const PlayerAreaLocator::Result r = PlayerAreaLocator::Locate(kMarks, c.x);
  EXPECT_EQ(r.area, c.area) << "x = " << c.x;
  EXPECT_EQ(r.borderArea, c.borderArea) << "x = " << c.x;
}

INSTANTIATE_TEST_SUITE_P(Gaps, PlayerAreaLocatorTest,
                         testing::Values(LocateCase{0.0f, 0, -1}, LocateCase{12.0f, 0, 1},
                                         LocateCase{20.0f, 1, -1}, LocateCase{36.0f, 1, 2},
                                         LocateCase{59.9f, 2, -1},
                                         // on a mark or beyond the ends: no gap
                                         LocateCase{10.0f, -1, -1}, LocateCase{-10.0f, -1, -1},
                                         LocateCase{-11.0f, -1, -1}, LocateCase{60.0f, -1, -1},
                                         LocateCase{75.0f, -1, -1}));

// One mark or none bounds no gap, so even x = 0 on the single mark finds nothing.
TEST(PlayerAreaLocator, FewerThanTwoMarksHaveNoGap) {
  const std::array<float, 1> one{0.0f};
  EXPECT_EQ(PlayerAreaLocator::Locate(one, 0.0f).area, -1);
  EXPECT_EQ(PlayerAreaLocator::Locate({}, 0.0f).area, -1);
}

TEST(PlayerAreaLocator, InViewHoldsBothAreasOfABorder) {
  const PlayerAreaLocator::Result r = PlayerAreaLocator::Locate(kMarks, 12.0f);
  EXPECT_TRUE(r.InView(0));
  EXPECT_TRUE(r.InView(1));
  EXPECT_FALSE(r.InView(2));
  EXPECT_FALSE(r.InView(-1));
}

}  // namespace
