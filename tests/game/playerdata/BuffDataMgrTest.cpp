/*
 * Exercises BuffDataMgr on a real PlayerDataMgr and the game's buff table. The record keeps just
 * the bought ids, in order of purchase, and the active row, level and next offer of a track (an
 * area plus an effect) are worked out from that list. Each test stores a record, starts the
 * manager on it, then queries or upgrades.
 */
#include "game/playerdata/BuffDataMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "PlayerDataWorld.h"
#include "engine/framework/EventPool.h"
#include "game/datatable/DataTableError.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "support/TempDir.h"

namespace {

using ConfigPB::BuffEffectLeadingCapacity;
using ConfigPB::BuffEffectLeadingCoffee;
using ConfigPB::BuffEffectWorkersHire;

class BuffDataMgrTest : public ::testing::Test {
 protected:
  BuffDataMgrTest() : world(dir.path()) {}

  // The record has to be stored before the manager starts, because the manager reads it at its
  // start. Tests that loop over cases call this once per case and use the reference it returns
  // that time.
  game::BuffDataMgr& Start(std::vector<int> bought = {}) {
    Msg::PlayerData record;
    for (int id : bought) record.mutable_buffdatas()->add_listbuffdata(id);
    world.StoreRecord(record);
    return world.StartManager().BuffDataMgr();
  }

  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world;
};

TEST_F(BuffDataMgrTest, ANewPlayerHasEveryTrackAtItsFirstRow) {
  game::BuffDataMgr& buffs = Start();
  EXPECT_EQ(buffs.buffDatas().listbuffdata_size(), 0);
  EXPECT_EQ(buffs.GetCurrActiveBuff(0, BuffEffectWorkersHire).buffid(), 100);
  EXPECT_EQ(buffs.GetCurrActiveBuff(0, BuffEffectLeadingCapacity).buffid(), 110);
  EXPECT_EQ(buffs.GetCurrActiveBuff(1, BuffEffectWorkersHire).buffid(), 200);
  EXPECT_EQ(buffs.GetCurrActiveBuff(1, BuffEffectLeadingCoffee).buffid(), 210);
  EXPECT_EQ(buffs.GetCurrActiveBuffLevel(0, BuffEffectWorkersHire), 0);
  // Levels count from 0, but the maximum counts rows: 100 to 103 make 4, with 103 as the last row.
  EXPECT_EQ(buffs.GetBuffMaxLevel(0, BuffEffectWorkersHire), 4);
  EXPECT_FALSE(buffs.BDirty());
}

TEST_F(BuffDataMgrTest, TheLaterBoughtIdOfATrackIsTheActiveOne) {
  struct Case {
    std::vector<int> bought;
    int activeHire0;
    int activeCapacity0;
  };
  // Ids of another track do not disturb the choice: in {101, 111, 102} the last hire id is 102 and
  // the last capacity id is 111. A track with no bought id falls back to its first row, so {111}
  // leaves hire at 100.
  const Case cases[] = {
      {{101, 102}, 102, 110},
      {{102, 101}, 101, 110},  // later, not higher
      {{101, 111, 102}, 102, 111},
      {{111}, 100, 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bought));
    game::BuffDataMgr& buffs = Start(c.bought);
    EXPECT_EQ(buffs.GetCurrActiveBuff(0, BuffEffectWorkersHire).buffid(), c.activeHire0);
    EXPECT_EQ(buffs.GetCurrActiveBuff(0, BuffEffectLeadingCapacity).buffid(), c.activeCapacity0);
  }
}

TEST_F(BuffDataMgrTest, UpgradesAppendEachLevelAndAnnounceItBeforeReturning) {
  game::BuffDataMgr& buffs = Start();
  std::vector<int> seenLevels;
  // The handler asks the manager for the level during delivery, so it sees 1 only if the id was
  // appended before the event was raised. No frame runs before the check, so the event must also
  // be delivered inside UpgradeBuffLevel.
  world.events().Subscribe(
      game::PlayerDataBuffUpgradeEvent::EventId, [&](void*, const engine::GameEventArgs&) {
        seenLevels.push_back(buffs.GetCurrActiveBuffLevel(0, BuffEffectWorkersHire));
      });
  buffs.UpgradeBuffLevel(0, BuffEffectWorkersHire);
  EXPECT_EQ(seenLevels, std::vector<int>{1});
  buffs.UpgradeBuffLevel(0, BuffEffectWorkersHire);
  EXPECT_EQ(seenLevels, (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<int>(buffs.buffDatas().listbuffdata().begin(),
                             buffs.buffDatas().listbuffdata().end()),
            (std::vector<int>{101, 102}));
  EXPECT_EQ(buffs.GetCurrActiveBuff(0, BuffEffectWorkersHire).buffid(), 102);
  EXPECT_TRUE(buffs.BDirty());
}

TEST_F(BuffDataMgrTest, AnUpgradeOfATrackAtItsLastRowChangesNothing) {
  game::BuffDataMgr& buffs = Start({101, 102, 103});
  int events = 0;
  world.events().Subscribe(game::PlayerDataBuffUpgradeEvent::EventId,
                           [&](void*, const engine::GameEventArgs&) { ++events; });
  buffs.UpgradeBuffLevel(0, BuffEffectWorkersHire);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(buffs.buffDatas().listbuffdata_size(), 3);
  EXPECT_EQ(buffs.GetCurrActiveBuff(0, BuffEffectWorkersHire).buffid(), 103);
  // A refused upgrade must not mark the data dirty either, or it would ask for a save of an
  // unchanged record.
  EXPECT_FALSE(buffs.BDirty());
}

TEST_F(BuffDataMgrTest, TheNextLevelIsOfferedOnlyWhileTheActiveRowHasACost) {
  struct Case {
    std::vector<int> bought;
    int area;
    ConfigPB::BuffEffectType effect;
    int nextId;  // 0: none
    int upgradeCost;
  };
  // A cost of 0 alone does not mean that there is no next level: with 101 and 102 bought, 103 is
  // still offered at 0. Only the null row tells that the track has ended, as with 103 bought.
  const Case cases[] = {
      {{}, 0, BuffEffectWorkersHire, 101, 20},
      {{101, 102}, 0, BuffEffectWorkersHire, 103, 0},
      {{101, 102, 103}, 0, BuffEffectWorkersHire, 0, 0},
      // Cost 0 at level 1 ends the offer although the table lists a level 2 with a price.
      {{201}, 1, BuffEffectWorkersHire, 0, 0},
      {{}, 1, BuffEffectLeadingCoffee, 211, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "area " << c.area << " effect " << c.effect << " bought "
                                    << testing::PrintToString(c.bought));
    game::BuffDataMgr& buffs = Start(c.bought);
    const ConfigPB::Buff* next = buffs.GetNextLevelBuff(c.area, c.effect);
    EXPECT_EQ(next ? next->buffid() : 0, c.nextId);
    EXPECT_EQ(buffs.GetUpgradeCost(c.area, c.effect), c.upgradeCost);
  }
}

TEST_F(BuffDataMgrTest, ATrackTheTableLacksIsReportedByName) {
  game::BuffDataMgr& buffs = Start();
  try {
    buffs.GetCurrActiveBuff(2, BuffEffectWorkersHire);
    // FAIL records the failure and leaves the test, so a lookup that returns normally cannot pass.
    FAIL() << "no error";
  } catch (const game::DataTableError& e) {
    EXPECT_NE(std::string(e.what()).find("area 2, BuffEffectWorkersHire"), std::string::npos)
        << e.what();
  }
}

}  // namespace
