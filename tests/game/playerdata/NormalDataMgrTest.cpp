/*
 * Checks how gold, the company value, the no-ads flag and the device preferences change, and which
 * of these changes mark the player record dirty. The fixture starts a manager on a fresh directory
 * and records each gold event, so a test can compare the balance, the event and the dirty flag
 * after one call. Gold and no-ads live in the player record, while the preferences go to the
 * setting store and are read back there through a second connection.
 */
#include "game/playerdata/NormalDataMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PlayerDataWorld.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SettingStore.h"
#include "game/playerdata/PlayerDataGoldAddEvent.h"
#include "game/playerdata/PlayerDataGoldCostEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "support/TempDir.h"

namespace {

// Balance before and after one change, as the event reported it; the defaulted comparison lets
// whole lists be matched.
struct GoldMove {
  int lastGold;
  int currGold;
  bool operator==(const GoldMove&) const = default;
};

// A started manager with its gold events recorded as they are raised.
class NormalDataMgrTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so dir must stay before world, and
  // world before normal, which refers into the manager that world has just started.
  NormalDataMgrTest() : world(dir.path()), normal(world.StartManager().NormalDataMgr()) {
    world.events().Subscribe(
        game::PlayerDataGoldAddEvent::EventId, [this](void*, const engine::GameEventArgs& e) {
          // The cast relies on the subscription's id: only events of this type arrive under it.
          const auto& add = static_cast<const game::PlayerDataGoldAddEvent&>(e);
          adds.push_back({add.lastGold, add.currGold});
        });
    world.events().Subscribe(
        game::PlayerDataGoldCostEvent::EventId, [this](void*, const engine::GameEventArgs& e) {
          const auto& cost = static_cast<const game::PlayerDataGoldCostEvent&>(e);
          costs.push_back({cost.lastGold, cost.currGold});
        });
  }

  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world;
  game::NormalDataMgr& normal;
  std::vector<GoldMove> adds;
  std::vector<GoldMove> costs;
};

TEST_F(NormalDataMgrTest, AddGoldRaisesItsEventBeforeReturningAndMarksTheRecordDirty) {
  normal.AddGold(30);
  // No frame has run since the call, so an event queued for later would leave this list empty.
  EXPECT_EQ(adds, (std::vector<GoldMove>{{0, 30}}));
  EXPECT_TRUE(normal.BDirty());
  EXPECT_FALSE(normal.BNowSave());
  normal.AddGold(0);  // zero is accepted and still announced
  EXPECT_EQ(adds, (std::vector<GoldMove>{{0, 30}, {30, 30}}));
  EXPECT_EQ(normal.GetCompanyValue(), 30);
}

TEST_F(NormalDataMgrTest, CostGoldSpendsOnlyWhatTheBalanceHolds) {
  struct Case {
    int balance;
    int cost;
    bool spent;
    int left;
  };
  const Case cases[] = {
      {50, 50, true, 0},    // the whole balance
      {50, 51, false, 50},  // one more than the balance
      {50, 0, true, 50},   {0, 1, false, 0}, {INT_MAX, INT_MAX, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.balance << " - " << c.cost);
    // Written straight into the record, so that the balance is set without an add event. The dirty
    // flag and the recorded costs are then cleared, because all cases share one manager and the
    // checks below must see this CostGold alone.
    world.mgr().playerData().mutable_normaldata()->set_goldcount(c.balance);
    normal.BDirty(false);
    costs.clear();
    EXPECT_EQ(normal.CostGold(c.cost), c.spent);
    EXPECT_EQ(normal.GetGold(), c.left);
    // A refused cost leaves the flag clear, but a cost of 0 counts as spent and sets it.
    EXPECT_EQ(normal.BDirty(), c.spent);
    if (c.spent)
      EXPECT_EQ(costs, (std::vector<GoldMove>{{c.balance, c.left}}));
    else
      EXPECT_TRUE(costs.empty());
  }
}

// With 25 at the start, adding 100 and spending 60 leaves 65 gold but a company value of 125.
TEST_F(NormalDataMgrTest, CompanyValueCountsEveryAdditionAndNoSpending) {
  normal.AddGold(25);
  const int valueBefore = normal.GetCompanyValue();
  const int goldBefore = normal.GetGold();
  normal.AddGold(100);
  ASSERT_TRUE(normal.CostGold(60));
  EXPECT_EQ(normal.GetCompanyValue(), valueBefore + 100);
  EXPECT_EQ(normal.GetGold(), goldBefore + 40);
}

TEST_F(NormalDataMgrTest, GoldSaturatesInsteadOfWrapping) {
  normal.AddGold(INT_MAX);
  normal.AddGold(5);
  EXPECT_EQ(normal.GetGold(), INT_MAX);
  EXPECT_EQ(normal.GetCompanyValue(), INT_MAX);
  EXPECT_EQ(adds.back(), (GoldMove{INT_MAX, INT_MAX}));
  // Empties the balance first, so the next cost works out as 0 - INT_MIN = 2147483648, one above
  // INT_MAX, and has to be clamped.
  ASSERT_TRUE(normal.CostGold(INT_MAX));
  EXPECT_TRUE(normal.CostGold(INT_MIN));  // a negative cost adds, within the int range
  EXPECT_EQ(normal.GetGold(), INT_MAX);
}

TEST_F(NormalDataMgrTest, NoAdsIsStoredWithoutMarkingTheRecordDirty) {
  normal.IsNoAds(true);
  EXPECT_TRUE(normal.IsNoAds());
  EXPECT_TRUE(world.mgr().playerData().normaldata().isnoads());
  // With the flag clear, this change alone prompts no timed save; it reaches the device with the
  // next save of the whole record.
  EXPECT_FALSE(normal.BDirty());
}

TEST_F(NormalDataMgrTest, DevicePreferencesDefaultToTrueAndAreSavedAtOnce) {
  // Plain functions rather than member-function pointers: GCC 12 with -fsanitize=undefined
  // checks the object of `(normal.*p.set)(...)` through a stack slot it fills only when the
  // pointer names a virtual function, and then reports a misaligned `this` that never was.
  struct Preference {
    // The name the value is stored under, needed to read it back without the manager.
    const char* key;
    bool (*get)(const game::NormalDataMgr&);
    void (*set)(game::NormalDataMgr&, bool);
  };
  const Preference preferences[] = {
      {"IsShowJoyStick", [](const game::NormalDataMgr& m) { return m.IsShowJoyStick(); },
       [](game::NormalDataMgr& m, bool v) { m.IsShowJoyStick(v); }},
      {"IsEnableShake", [](const game::NormalDataMgr& m) { return m.IsEnableShake(); },
       [](game::NormalDataMgr& m, bool v) { m.IsEnableShake(v); }},
      {"IsEnableMusic", [](const game::NormalDataMgr& m) { return m.IsEnableMusic(); },
       [](game::NormalDataMgr& m, bool v) { m.IsEnableMusic(v); }},
      {"IsEnableSound", [](const game::NormalDataMgr& m) { return m.IsEnableSound(); },
       [](game::NormalDataMgr& m, bool v) { m.IsEnableSound(v); }},
  };
  for (const Preference& p : preferences) {
    SCOPED_TRACE(p.key);
    EXPECT_TRUE(p.get(normal));
    p.set(normal, false);
    EXPECT_FALSE(p.get(normal));
    EXPECT_EQ(world.settings().PendingCount(), 0u) << "not saved at once";
    // Another connection sees the committed value.
    engine::DeviceDatabase other(dir.path());
    engine::SettingStore reread(other);
    // The fallback is true, so false can only come from the stored value; a missing key would fail
    // here.
    EXPECT_FALSE(reread.GetBool(p.key, true));
    // Preferences are not part of the player record, so changing one must not cause a save of it.
    EXPECT_FALSE(normal.BDirty());
  }
}

}  // namespace
