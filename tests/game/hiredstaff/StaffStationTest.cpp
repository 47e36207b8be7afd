// The HR and manager stations, their upgrade points, the guard's bubble and the coffee upgrade
// point, in the running game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HiredStaffWorld.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/coffee/CoffeeUpgradeTrigger.h"
#include "game/map/stations/HrBuffTrigger.h"
#include "game/map/stations/HrLogic.h"
#include "game/map/stations/MangerBuffTrigger.h"
#include "game/map/stations/SecurityGuardTrigger.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/StaffForms.h"
#include "game/staff/StationCameraView.h"

namespace hiredstafftest {
namespace {

using game::StationCameraView;
using View = StationCameraView::InfoType;

// Drives the stations' triggers in a running world and checks what they ask for, without drawing a
// form or moving a camera. A test opens the positions it needs, fetches a trigger component from a
// child of the position's mark, and calls its OnTrigger callbacks directly with a collider, so the
// player never has to walk there. The fixture puts its own callbacks behind StaffForms and
// StationCameraView, and they append each request to `opened` and `views`. Both lists grow in call
// order, so a test that checks a second trigger clears them first.
constexpr int kHr = 6;
constexpr int kManager = 7;
constexpr int kGuard = 9;
constexpr int kCoffeeUpgrade = 107;

// The component T on the child `name` of the position's mark object.
template <typename T>
T* OnMarkChild(HiredStaffWorld& world, int posId, const std::string& name) {
  // The mark is dereferenced unchecked, so posId must have one. It need not be unlocked here: the
  // guard test looks up its trigger without calling Unlock.
  engine::Transform* mark = world.map().GetMark(posId)->transform();
  // Looks at direct children only and stops at the first one with the name. Null therefore means
  // either no such child or a child without a T, and callers assert on it before use.
  for (int i = 0; i < mark->childCount(); ++i)
    if (mark->GetChild(i)->name() == name) return mark->GetChild(i)->gameObject()->GetComponent<T>();
  return nullptr;
}

// What the stations asked of the form layer and of the camera.
struct Opened {
  std::string form;
  int userData;
  // Lets EXPECT_EQ compare whole vectors, so a wrong name, a wrong number, an extra request or a
  // different order all fail.
  bool operator==(const Opened&) const = default;
};

class StaffStationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.InGame()) << world.StartupError();
    // The opener is set on the class, not on an object, and captures this fixture. The name
    // arrives as a string_view and is copied into a string, because the record is read after the
    // call has ended.
    game::StaffForms::SetOpener([this](std::string_view name, int data) {
      opened.push_back({std::string(name), data});
    });
    StationCameraView::SetTarget([this](int view) { views.push_back(static_cast<View>(view)); });
  }
  void TearDown() override {
    // Both callbacks capture `this` and must go before the members do. `views` and `opened` are
    // destroyed before `world`, so a request made while the world shuts down would otherwise write
    // into dead vectors.
    game::StaffForms::SetOpener(nullptr);
    StationCameraView::SetTarget(nullptr);
  }
  int StaffCount() { return static_cast<int>(world.Shown<game::CarryItemStaffEntityLogic>().size()); }
  // Raises one upgrade by a level and runs two frames, so the staff count read afterwards reflects
  // the new level.
  void Upgrade(ConfigPB::BuffEffectType type) {
    world.playerData().BuffDataMgr().UpgradeBuffLevel(0, type);
    world.RunFrames(2);
  }

  HiredStaffWorld world;
  std::vector<Opened> opened;
  std::vector<View> views;
};

TEST_F(StaffStationTest, HiresUpToTheHiringValueAndOneMoreAfterTheNextLevel) {
  // Raised while the station is still closed: the value must be kept and applied when Unlock opens
  // it, which gives two staff at once instead of one now and one later.
  Upgrade(ConfigPB::BuffEffectWorkersHire);  // 2 staff from the start
  EXPECT_EQ(StaffCount(), 0) << "nobody hired before the station opens";
  world.Unlock(kHr);
  EXPECT_EQ(StaffCount(), 2);
  auto* hr = world.LogicAs<game::HrLogic>(kHr);
  ASSERT_NE(hr, nullptr);
  EXPECT_EQ(hr->CurrStaffCount(), 2);
  Upgrade(ConfigPB::BuffEffectWorkersHire);  // 3
  EXPECT_EQ(StaffCount(), 3);
  Upgrade(ConfigPB::BuffEffectWorkersCapacity);
  Upgrade(ConfigPB::BuffEffectWorkersCollect);
  EXPECT_EQ(StaffCount(), 3) << "other upgrades hire nobody";
  EXPECT_EQ(hr->CurrStaffCount(), 3);
  for (auto* staff : world.Shown<game::CarryItemStaffEntityLogic>()) {
    // Checks every shown staff member, including the third, who was hired while the station was
    // already open.
    EXPECT_EQ(staff->AreaIndex(), 0);
    const engine::Vector3 p = staff->CachedTransform()->position();
    EXPECT_LT(glm::distance(p, hr->entityData->carryStaffBirthPos), 2.5f) << "born at the desk";
  }
  EXPECT_EQ(world.ErrorLines(), 0);
}

// One area's expectations. The leader form has no field, since it is expected under the same name
// in every case, with only the area number changing.
struct UpgradePointCase {
  int areaIndex;
  std::vector<Opened> hrForms;
  std::vector<View> hrViews;  // on entering, then on leaving
  std::vector<View> leaderViews;
};

class StationUpgradePointTest : public StaffStationTest,
                                public ::testing::WithParamInterface<UpgradePointCase> {};

TEST_P(StationUpgradePointTest, FormsAndCameraByArea) {
  const UpgradePointCase& c = GetParam();
  world.Unlock(kHr);
  world.Unlock(kManager);
  auto* hrPoint = OnMarkChild<game::HrBuffTrigger>(world, kHr, "BuffTrigger");
  auto* leaderPoint = OnMarkChild<game::MangerBuffTrigger>(world, kManager, "BuffTrigger");
  ASSERT_NE(hrPoint, nullptr);
  ASSERT_NE(leaderPoint, nullptr);
  EXPECT_EQ(hrPoint->areaIndex, 0) << "the scene's value";
  // Overwriting the area on the one pair of triggers lets a single scene cover all four cases.
  // With area 1, entering and leaving the HR point must record {"HelperUpgrades2", 1} and the
  // views Area1Hr, then Nor.
  hrPoint->areaIndex = c.areaIndex;
  leaderPoint->areaIndex = c.areaIndex;
  engine::Collider* player = world.PlayerCollider();
  ASSERT_NE(player, nullptr);

  // No frame runs between entering and leaving, so the lists hold just what these two calls
  // requested.
  hrPoint->OnTriggerEnter(player);
  hrPoint->OnTriggerExit(player);
  EXPECT_EQ(opened, c.hrForms);
  EXPECT_EQ(views, c.hrViews);

  // Without clearing, the HR point's form and views would still stand in front of the leader
  // point's.
  opened.clear();
  views.clear();
  leaderPoint->OnTriggerEnter(player);
  leaderPoint->OnTriggerExit(player);
  EXPECT_EQ(opened, (std::vector<Opened>{{"Lead_Upgrades", c.areaIndex}}));
  EXPECT_EQ(views, c.leaderViews);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, StationUpgradePointTest,
    ::testing::Values(
        UpgradePointCase{0, {{"HelperUpgrades", 0}}, {View::Area0Hr, View::Nor},
                         {View::Area0Manger, View::Nor}},
        UpgradePointCase{1, {{"HelperUpgrades2", 1}}, {View::Area1Hr, View::Nor},
                         {View::Area1Manger, View::Nor}},
        UpgradePointCase{2, {{"HelperUpgrades3", 2}}, {View::Area2Hr, View::Nor},
                         {View::Area2Manger, View::Nor}},
        // No staff form for area 3 and the camera stays; the leader form still opens.
        UpgradePointCase{3, {}, {View::Nor}, {View::Nor}}));

TEST_F(StaffStationTest, OtherCollidersOpenNothing) {
  world.Unlock(kHr);
  auto* hrPoint = OnMarkChild<game::HrBuffTrigger>(world, kHr, "BuffTrigger");
  ASSERT_NE(hrPoint, nullptr);
  // The station's own body collider stands for anything that is not the player.
  engine::Collider* body = nullptr;
  engine::Transform* mark = world.map().GetMark(kHr)->transform();
  // Ends at the first child that has a collider; children without one leave `body` null and the
  // search goes on.
  for (int i = 0; i < mark->childCount() && !body; ++i)
    body = mark->GetChild(i)->gameObject()->GetComponent<engine::Collider>();
  ASSERT_NE(body, nullptr);
  hrPoint->OnTriggerEnter(body);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(views.empty());
}

// Takes four samples of the bubble: before entry, inside, after leaving, and inside again once the
// advanced half of area 1 is open. Just the second may be true.
TEST_F(StaffStationTest, TheGuardsBubbleShowsOnlyWhileTheFactorysAdvancedPartIsLocked) {
  auto* guard = OnMarkChild<game::SecurityGuardTrigger>(world, kGuard, "TalkTrigger");
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(guard->gbDialog.get(), nullptr);
  engine::GameObject* bubble = guard->gbDialog;
  engine::Collider* player = world.PlayerCollider();
  std::vector<bool> shown{bubble->activeSelf()};
  guard->OnTriggerEnter(player);
  shown.push_back(bubble->activeSelf());
  guard->OnTriggerExit(player);
  shown.push_back(bubble->activeSelf());
  world.UnlockArea(1, true);
  guard->OnTriggerEnter(player);
  shown.push_back(bubble->activeSelf());
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, false}));
}

TEST_F(StaffStationTest, CoffeeUpgradeOpensOncePerVisitAfterItsTime) {
  // The normal half of area 1 is opened before the position that is used in it.
  world.UnlockArea(1, false);
  world.Unlock(kCoffeeUpgrade);
  auto* point = OnMarkChild<game::CoffeeUpgradeTrigger>(world, kCoffeeUpgrade, "UpgradeTrigger");
  ASSERT_NE(point, nullptr);
  engine::Collider* player = world.PlayerCollider();
  // Counts the 0.02 s steps in totalTime. Adding 0.5 before the cast rounds to the nearest whole
  // number, so a quotient of 49.99 gives 50 where plain truncation would give 49.
  const int stepsToOpen = static_cast<int>(point->totalTime / 0.02f + 0.5f);
  for (int i = 0; i < stepsToOpen - 1; ++i) point->OnTriggerStay(player);
  EXPECT_TRUE(opened.empty()) << "not yet";
  // The first of these calls completes the time; the rest show that staying on the point does not
  // open the form again.
  for (int i = 0; i < 100; ++i) point->OnTriggerStay(player);
  EXPECT_EQ(opened, (std::vector<Opened>{{"CoffeeUpgrade", 1}})) << "once per visit";
  point->OnTriggerExit(player);
  EXPECT_FLOAT_EQ(point->currTime, 0.0f);
  // Leaving has set the timer back to zero, so the second visit needs the full time again. The one
  // extra step covers a float sum that ends just short of totalTime.
  for (int i = 0; i < stepsToOpen + 1; ++i) point->OnTriggerStay(player);
  EXPECT_EQ(opened.size(), 2u) << "again after leaving and coming back";
}

}  // namespace
}  // namespace hiredstafftest
