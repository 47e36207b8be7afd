/*
 * Checks the process-wide screen size: its headless default, how it is changed, and how a size is
 * read from text. The fixture resets it after each test, so a changed resolution does not reach
 * the next one.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Screen.h"

using engine::Screen;

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void TearDown() override { Screen::Reset(); }
};

TEST_F(ScreenTest, HeadlessDefaultIsAPortraitPhone) {
  Screen::Reset();
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 2400);
}

TEST_F(ScreenTest, SetResolutionTakesPositiveSizesOnly) {
  EXPECT_TRUE(Screen::SetResolution(720, 1600, true));
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1600);
  EXPECT_TRUE(Screen::fullScreen());
  // Refused calls pass false for full screen, so the checks below also show that nothing was
  // partly applied.
  EXPECT_FALSE(Screen::SetResolution(0, 1600, false));
  EXPECT_FALSE(Screen::SetResolution(720, -1, false));
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1600);
  EXPECT_TRUE(Screen::fullScreen());
}

// The whole text must match, with an x in either case between two positive numbers; signs and
// trailing letters are refused.
TEST_F(ScreenTest, ParsesWidthByHeight) {
  const struct {
    const char* text;
    std::optional<Screen::Size> expected;
  } cases[] = {{"1080x2400", Screen::Size{1080, 2400}},
               {"1920X1080", Screen::Size{1920, 1080}},
               {"1x1", Screen::Size{1, 1}},
               {"0x2400", std::nullopt},
               {"1080x", std::nullopt},
               {"x2400", std::nullopt},
               {"1080*2400", std::nullopt},
               {"1080x2400px", std::nullopt},
               {"-5x10", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(Screen::ParseSize(c.text), c.expected) << c.text;
}

}  // namespace
