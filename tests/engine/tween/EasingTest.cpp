/*
 * Checks the easing curves against the reference formulas inside the interval, then their exact
 * ends, their clamping and the way from name to value and back. The test parameter is an int cast
 * to Ease, so the enum values have to run from 0 to kEaseCount - 1 without gaps.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ClosedFormEasing.h"

using engine::Ease;
using engine::Easing;

namespace {

class EveryEase : public ::testing::TestWithParam<int> {
 protected:
  Ease ease() const { return static_cast<Ease>(GetParam()); }
};

TEST_P(EveryEase, MatchesTheClosedFormInside) {
  // The points keep off 0 and 1, where some reference formulas are slightly out, and sit close
  // around 0.5, where the InOut curves change halves.
  for (double x : {0.05, 0.1, 0.3, 0.45, 0.5, 0.55, 0.7, 0.9, 0.95}) {
    EXPECT_NEAR(Easing::Evaluate(ease(), static_cast<float>(x)), closedform::Evaluate(ease(), x),
                2e-4)
        << Easing::Name(ease()) << " at " << x;
  }
}

TEST_P(EveryEase, EndsExactlyAtZeroAndOneAndClampsOutside) {
  EXPECT_EQ(Easing::Evaluate(ease(), 0.0f), 0.0f);
  EXPECT_EQ(Easing::Evaluate(ease(), 1.0f), 1.0f);
  EXPECT_EQ(Easing::Evaluate(ease(), -0.5f), 0.0f);
  EXPECT_EQ(Easing::Evaluate(ease(), 3.0f), 1.0f);
  // NaN makes ordinary comparisons false, so a clamp has to deal with it on purpose to return 0.
  EXPECT_EQ(Easing::Evaluate(ease(), std::nanf("")), 0.0f);
}

TEST_P(EveryEase, NameParsesBackInAnyCase) {
  std::string name(Easing::Name(ease()));
  EXPECT_EQ(Easing::Parse(name), ease());
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Easing::Parse(name), ease());
}

INSTANTIATE_TEST_SUITE_P(All, EveryEase, ::testing::Range(0, engine::kEaseCount),
                         [](const auto& info) {
                           return std::string(Easing::Name(static_cast<Ease>(info.param)));
                         });

TEST(Easing, UnknownNamesAndValuesAreHandled) {
  EXPECT_FALSE(Easing::Parse("").has_value());
  EXPECT_FALSE(Easing::Parse("OutQuadx").has_value());
  EXPECT_FALSE(Easing::Parse("Quad").has_value());
  const auto bogus = static_cast<Ease>(999);
  EXPECT_EQ(Easing::Name(bogus), "?");
  // A value outside the enum behaves like the linear curve: 0.25 in, 0.25 out.
  EXPECT_FLOAT_EQ(Easing::Evaluate(bogus, 0.25f), 0.25f);
}

}  // namespace
