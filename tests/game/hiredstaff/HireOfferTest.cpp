// The free-helper offer ("event_hire") of an HR desk, in the running game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HiredStaffWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/stations/HrBuffTrigger.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/staff/StaffForms.h"

namespace hiredstafftest {
namespace {

constexpr int kHr = 6;
constexpr auto kHire = ConfigPB::BuffEffectWorkersHire;

// Searches only the direct children of the desk's mark and returns the first trigger found, or
// null when no child has one, which the test asserts against.
game::HrBuffTrigger* DeskTrigger(HiredStaffWorld& world) {
  engine::Transform* mark = world.map().GetMark(kHr)->transform();
  for (int i = 0; i < mark->childCount(); ++i)
    if (auto* t = mark->GetChild(i)->gameObject()->GetComponent<game::HrBuffTrigger>()) return t;
  return nullptr;
}

// Moves the gold by the difference through the game's own spend and earn calls. With 50 held and
// 30 wanted it spends 20; when the amount already matches it calls neither.
void SetGold(game::NormalDataMgr& normal, int gold) {
  const int now = normal.GetGold();
  if (now > gold) {
    ASSERT_TRUE(normal.CostGold(now - gold));
  } else if (now < gold) {
    normal.AddGold(gold - now);
  }
}

struct OfferCase {
  const char* what;
  // 1 leaves the player one coin short, 0 leaves exactly the price.
  int goldBelowCost;  // the player's gold is the next hire's cost minus this
  bool inLesson;
  bool hireAtDesk;  // the player hires while standing at the desk
  float interval;   // the desk's hireOfferInterval
  bool offered;
};

TEST(HireOffer, LeavingTheDeskUnableToHireOffersAFreeHelper) {
  HiredStaffWorld world;
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  world.Unlock(kHr);
  game::HrBuffTrigger* desk = DeskTrigger(world);
  ASSERT_NE(desk, nullptr);
  // Checked before the loop, because each case overwrites the interval.
  ASSERT_EQ(desk->hireOfferInterval, game::HrBuffTrigger::kHireOfferInterval);
  std::vector<std::pair<std::string, int>> opened;
  game::StaffForms::SetOpener(
      [&](std::string_view form, int data) { opened.emplace_back(std::string(form), data); });
  game::PlayerDataMgr& data = world.playerData();
  engine::Collider* player = world.PlayerCollider();

  const OfferCase cases[] = {
      {"too poor for the next helper", 1, false, false, 0.0f, true},
      {"able to pay for it", 0, false, false, 0.0f, false},
      {"during a tutorial lesson", 1, true, false, 0.0f, false},
      {"offered too recently", 1, false, false, 1.0e6f, false},
      // Last: it moves the track on.
      {"hired while at the desk", 1, false, true, 0.0f, false},
  };
  // The cases share one world and run in order, so the interval, lesson and gold are set anew each
  // time and the recorded forms are cleared.
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.what);
    desk->hireOfferInterval = c.interval;
    data.GuideDataMgr().currActiveGuideType = c.inLesson ? Msg::NewBie : Msg::None;
    opened.clear();
    desk->OnTriggerEnter(player);
    // Hiring comes before the gold is set, so the cost read below is that of the following level.
    // The player is then one coin short again, and only the hire made during the visit can hold
    // back the offer.
    if (c.hireAtDesk) data.BuffDataMgr().UpgradeBuffLevel(0, kHire);
    SetGold(data.NormalDataMgr(),
            std::max(0, data.BuffDataMgr().GetUpgradeCost(0, kHire) - c.goldBelowCost));
    world.RunFrames(2);
    desk->OnTriggerExit(player);
    // Entering opens the upgrade form in every case; the offer, if due, must follow it on leaving.
    std::vector<std::pair<std::string, int>> expected = {{"HelperUpgrades", 0}};
    if (c.offered) expected.emplace_back("event_hire", 0);
    EXPECT_EQ(opened, expected);
  }

  // At the last hire level there is nothing to offer, however poor the player is.
  desk->hireOfferInterval = 0.0f;
  data.GuideDataMgr().currActiveGuideType = Msg::None;
  // The bound of 100 keeps the loop finite should the levels never run out; the assertion after it
  // then fails.
  for (int i = 0; i < 100 && data.BuffDataMgr().GetNextLevelBuff(0, kHire) != nullptr; ++i)
    data.BuffDataMgr().UpgradeBuffLevel(0, kHire);
  ASSERT_EQ(data.BuffDataMgr().GetNextLevelBuff(0, kHire), nullptr);
  SetGold(data.NormalDataMgr(), 0);
  opened.clear();
  desk->OnTriggerEnter(player);
  desk->OnTriggerExit(player);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{"HelperUpgrades", 0}}));
  // The opener holds a reference to the local list, so it must be removed before that list goes
  // out of scope.
  game::StaffForms::SetOpener(nullptr);
}

}  // namespace
}  // namespace hiredstafftest
