// The autopilot's screen side on the shipped upgrade forms: it reads the real screen and
// presses the real buttons through the pointer routing, as a player does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsWorld.h"
#include "engine/ui/UIManager.h"
#include "game/autopilot/AutopilotScreen.h"
#include "game/autopilot/AutopilotScreenView.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"

using uitest::FormsWorld;

constexpr int kNoCap = 1 << 30;

namespace {

game::BuffDataMgr& Buffs() {
  return game::PlayerDataMgr::Instance()->BuffDataMgr();
}

struct FormCase {
  const char* form;
  int area;  // the user data the game opens it with
  std::vector<ConfigPB::BuffEffectType> tracks;
};

const std::vector<FormCase>& UpgradeForms() {
  static const std::vector<FormCase> cases = {
      {"VendingUpgrade", 0, {ConfigPB::BuffEffectVending}},
      {"HelperUpgrades",
       0,
       {ConfigPB::BuffEffectWorkersHire, ConfigPB::BuffEffectWorkersCollect,
        ConfigPB::BuffEffectWorkersCapacity}},
      {"HelperUpgrades2",
       1,
       {ConfigPB::BuffEffectWorkersHire, ConfigPB::BuffEffectWorkersCollect,
        ConfigPB::BuffEffectWorkersCapacity}},
      {"Lead_Upgrades",
       0,
       {ConfigPB::BuffEffectLeadingCollect, ConfigPB::BuffEffectLeadingCapacity,
        ConfigPB::BuffEffectWorkersDispose}},
      {"CoffeeUpgrade",
       1,
       {ConfigPB::BuffEffectCoffeeYield, ConfigPB::BuffEffectCoffeeCapacity,
        ConfigPB::BuffEffectLeadingCoffee}},
  };
  return cases;
}

int Levels(const FormCase& c) {
  int sum = 0;
  for (ConfigPB::BuffEffectType buff : c.tracks)
    sum += Buffs().GetCurrActiveBuffLevel(c.area, buff);
  return sum;
}

// The cheapest next level over the form's tracks (-1: all at the last level).
int Cheapest(const FormCase& c) {
  int cheapest = -1;
  for (ConfigPB::BuffEffectType buff : c.tracks) {
    if (Buffs().GetCurrActiveBuffLevel(c.area, buff) >= Buffs().GetBuffMaxLevel(c.area, buff) - 1)
      continue;
    const int cost = Buffs().GetUpgradeCost(c.area, buff);
    if (cheapest < 0 || cost < cheapest) cheapest = cost;
  }
  return cheapest;
}

void SetGold(FormsWorld& world, int gold) {
  game::PlayerDataMgr::Instance()->NormalDataMgr().CostGold(world.Gold());
  world.GiveGold(gold);
}

// Where the bot's eyes read the screen: the UI tree itself (as the game runs it) or a capture
// of the screen dump.
enum class Source { Tree, Dump };

void ReadScreen(FormsWorld& world, Source source, game::AutopilotScreenView& view) {
  if (source == Source::Tree)
    view.Read(*world.app().Services().ui);
  else
    view.Read(world.Screen());
}

// Reads and presses once per frame until the screen side is done with the form.
game::AutopilotScreen::UpgradeVisit Visit(FormsWorld& world, game::AutopilotScreen& screen,
                                          bool buy, Source source = Source::Tree) {
  game::AutopilotScreenView view;
  for (int frame = 0; frame < 600; ++frame) {
    world.RunFrames(1);
    ReadScreen(world, source, view);
    const auto visit = screen.OnScreen(view, buy, world.Gold(), kNoCap);
    if (visit.finished) return visit;
  }
  return {};
}

}  // namespace

// With exactly twice the cheapest price the bot buys that level and no more (the gold it keeps
// is then short of twice any price), counts it under the form's name, reads the next cheapest
// price and closes the form.
TEST(AutopilotOnForms, BuysTheCheapestTrackAndKeepsHalfTheGold) {
  FormsWorld world;
  game::AutopilotScreen screen;
  int64_t bought = 0;
  for (const FormCase& c : UpgradeForms()) {
    int64_t boughtHere = 0;
    for (const Source source : {Source::Tree, Source::Dump}) {
      SCOPED_TRACE(std::string(c.form) + (source == Source::Tree ? " (tree)" : " (dump)"));
      const int price = Cheapest(c);
      ASSERT_GT(price, 0);
      SetGold(world, game::AutopilotScreen::kGoldFactor * price);
      const int levels = Levels(c);
      ASSERT_TRUE(world.Open(c.form, c.area));
      const auto visit = Visit(world, screen, true, source);
      ASSERT_TRUE(visit.finished);
      EXPECT_EQ(Levels(c), levels + 1);
      EXPECT_EQ(world.Gold(), price);
      EXPECT_EQ(screen.UpgradesByForm().at(c.form), ++boughtHere);
      EXPECT_EQ(screen.UpgradesBought(), ++bought);
      // The short money format may round the price read off the button.
      EXPECT_NEAR(visit.price, Cheapest(c), Cheapest(c) / 20 + 1);
      EXPECT_TRUE(world.RunUntil([&] { return !world.IsOpen(c.form); }, 2.0)) << "closed";
    }
  }
}

// The bot's own reading of the UI tree sees what the screen dump shows of the pop-up on top:
// the same widgets in the same order with the same texts, states, fills and places, while the
// form opens, as its levels are bought, and once it is closed (the HUD alone is no pop-up).
TEST(AutopilotOnForms, ReadsThePopUpOnTopAsTheScreenDumpShowsIt) {
  FormsWorld world;
  game::AutopilotScreenView tree, dump;
  ReadScreen(world, Source::Tree, tree);
  ReadScreen(world, Source::Dump, dump);
  EXPECT_FALSE(tree.HasForm()) << tree.FormName();
  EXPECT_TRUE(tree == dump);
  SetGold(world, 100000000);
  for (const FormCase& c : UpgradeForms()) {
    SCOPED_TRACE(c.form);
    ASSERT_TRUE(world.Open(c.form, c.area));
    game::AutopilotScreen screen;
    int compared = 0;
    bool finished = false;
    for (int frame = 0; frame < 600 && !finished; ++frame) {
      world.RunFrames(1);
      ReadScreen(world, Source::Tree, tree);
      ReadScreen(world, Source::Dump, dump);
      ASSERT_TRUE(tree == dump) << "frame " << frame;
      if (!tree.HasForm()) break;
      ++compared;
      EXPECT_EQ(tree.FormName(), c.form);
      // Pressing on the tree's reading buys a level at a time, so the form changes as it goes.
      finished = screen.OnScreen(tree, true, world.Gold(), kNoCap).finished;
    }
    EXPECT_GT(screen.UpgradesBought(), 0);
    EXPECT_GT(compared, 1);
    ASSERT_NE(tree.Find("Close"), nullptr);
    EXPECT_TRUE(tree.Find("Close")->interactable);
    EXPECT_TRUE(world.RunUntil([&] { return !world.IsOpen(c.form); }, 2.0)) << "closed";
    ReadScreen(world, Source::Tree, tree);
    ReadScreen(world, Source::Dump, dump);
    EXPECT_FALSE(tree.HasForm()) << tree.FormName();
    EXPECT_TRUE(tree == dump);
  }
}

TEST(AutopilotOnForms, ClosesWithoutBuyingWhenNotUpgradingOrShortOfGold) {
  struct Case {
    const char* name;
    bool buy;
    int goldTimesPrice;  // in halves of the price
  };
  for (const Case k : {Case{"passing_by", false, 10}, Case{"gold_short", true, 3}}) {
    SCOPED_TRACE(k.name);
    FormsWorld world;
    game::AutopilotScreen screen;
    const FormCase& c = UpgradeForms()[1];
    SetGold(world, Cheapest(c) * k.goldTimesPrice / 2);
    const int gold = world.Gold();
    const int levels = Levels(c);
    ASSERT_TRUE(world.Open(c.form, c.area));
    ASSERT_TRUE(Visit(world, screen, k.buy).finished);
    EXPECT_EQ(Levels(c), levels);
    EXPECT_EQ(world.Gold(), gold);
    EXPECT_EQ(screen.UpgradesBought(), 0);
    EXPECT_TRUE(world.RunUntil([&] { return !world.IsOpen(c.form); }, 2.0)) << "closed";
  }
}

// With gold to spare the vending machine's one track is bought to its last level, one press
// at a time, and the form then reads as having nothing left.
TEST(AutopilotOnForms, BuysToTheLastLevelAndThenReadsMax) {
  FormsWorld world;
  game::AutopilotScreen screen;
  const FormCase& c = UpgradeForms()[0];
  SetGold(world, 100000000);
  ASSERT_TRUE(world.Open(c.form, c.area));
  const auto visit = Visit(world, screen, true);
  ASSERT_TRUE(visit.finished);
  const int last = Buffs().GetBuffMaxLevel(c.area, c.tracks[0]) - 1;
  EXPECT_EQ(Buffs().GetCurrActiveBuffLevel(c.area, c.tracks[0]), last);
  EXPECT_EQ(screen.UpgradesBought(), last);
  EXPECT_EQ(visit.price, -1);
}
