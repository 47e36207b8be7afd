#include "game/autopilot/AutopilotScreen.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// The price on an upgrade button in the HUD's short money format.
TEST(AutopilotScreen, ReadsTheShortMoneyFormat) {
  struct Case {
    const char* text;
    int value;
  };
  for (const Case c : {Case{"160", 160}, Case{"1.5k", 1500}, Case{"2.0m", 2000000},
                       Case{"999", 999}, Case{"", -1}, Case{"MAX", -1}}) {
    EXPECT_EQ(AutopilotScreen::ParseMoney(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace game
