/*
 * Checks the unlock progress kept in the save record: gold paid, area parts, rest-place locks and
 * ask counts, and HR wait times. A test seeds a stored record, starts a manager on it, calls the
 * operations and compares both the getters and the underlying message. Area and position unlocks
 * are announced through the event queue and need a Frame to arrive, while a rest lock is announced
 * during the call. Some tests also save and restart, to compare the state with what is read back.
 */
#include "game/playerdata/PosUnlockDataMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "PlayerDataWorld.h"
#include "engine/framework/EventPool.h"
#include "game/device/ZebUtility.h"
#include "game/playerdata/AreaUnlockEvent.h"
#include "game/playerdata/LockRestEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockEvent.h"
#include "support/TempDir.h"

namespace {

// dir is declared before world so that the directory exists when the world opens its database
// there, and outlives it on teardown.
class PosUnlockDataMgrTest : public ::testing::Test {
 protected:
  PosUnlockDataMgrTest() : world(dir.path()) {}

  // Replaces the whole stored record with one that holds just this part, then restarts the manager
  // on it. The returned reference belongs to that manager and is invalid after the next Start or
  // StartManager.
  game::PosUnlockDataMgr& Start(const Msg::PosUnlockData& stored = {}) {
    Msg::PlayerData record;
    *record.mutable_posunlockdata() = stored;
    world.StoreRecord(record);
    return world.StartManager().PosUnlockDataMgr();
  }

  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world;
};

TEST_F(PosUnlockDataMgrTest, GoldPaidTowardsAPositionAddsUpInOneEntry) {
  game::PosUnlockDataMgr& pos = Start();
  EXPECT_EQ(pos.GetPosUseGold(7), 0);
  pos.AddPosUseGold(7, 50);
  pos.AddPosUseGold(9, 5);
  pos.AddPosUseGold(7, 50);
  EXPECT_EQ(pos.GetPosUseGold(7), 100);
  EXPECT_EQ(pos.GetPosUseGold(9), 5);
  ASSERT_EQ(pos.posUnlockData().listposusegold_size(), 2);
  EXPECT_EQ(pos.posUnlockData().listposusegold(0).posid(), 7);
  EXPECT_EQ(pos.posUnlockData().listposusegold(0).usedcount(), 100);
  EXPECT_TRUE(pos.BDirty());
}

// Found by fuzzing: a stored record may hold counts at the end of the int range, and adding to
// them overflowed.
TEST_F(PosUnlockDataMgrTest, CountsFromAStoredRecordStopAtTheEndsOfTheIntRange) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  Msg::PosUnlockData stored;
  auto* paid = stored.add_listposusegold();
  paid->set_posid(7);
  paid->set_usedcount(kMax - 1);
  auto* area = stored.add_listareaunlock();
  area->set_areaindex(1);
  area->set_usedcount(kMin + 1);
  stored.add_listrestlockaskcount(kMax);
  game::PosUnlockDataMgr& pos = Start(stored);

  // The sums stop at the limits instead of wrapping: kMax - 1 plus 5 gives kMax, kMin + 1 minus 5
  // gives kMin, and one more ask on kMax stays kMax. No excess is remembered, so taking 1 away
  // afterwards gives kMax - 1.
  pos.AddPosUseGold(7, 5);
  pos.AddAreaUnlockUsed(1, false, -5);
  pos.AddLockRestAskCount(0);
  EXPECT_EQ(pos.GetPosUseGold(7), kMax);
  EXPECT_EQ(pos.GetUnlockAreaUsedCount(1, false), kMin);
  EXPECT_EQ(pos.GetLockRestAskCount(0), kMax);
  pos.AddPosUseGold(7, -1);
  EXPECT_EQ(pos.GetPosUseGold(7), kMax - 1);
}

TEST_F(PosUnlockDataMgrTest, AreaProgressAndUnlockShareOneEntryPerPart) {
  game::PosUnlockDataMgr& pos = Start();
  std::vector<std::pair<int, bool>> unlocked;
  world.events().Subscribe(game::AreaUnlockEvent::EventId,
                           [&](void*, const engine::GameEventArgs& e) {
                             const auto& area = static_cast<const game::AreaUnlockEvent&>(e);
                             unlocked.emplace_back(area.areaIndex, area.bAdv);
                           });
  // The area index and the advanced flag together form the key, so progress on the normal part
  // leaves the advanced part at 0. Unlocking then sets a flag on the same entry and keeps its
  // count of 10.
  pos.AddAreaUnlockUsed(1, false, 10);
  EXPECT_EQ(pos.GetUnlockAreaUsedCount(1, false), 10);
  EXPECT_EQ(pos.GetUnlockAreaUsedCount(1, true), 0);
  pos.UnlockArea(1, false);
  EXPECT_TRUE(unlocked.empty()) << "AreaUnlockEvent is queued";
  world.Frame();
  EXPECT_EQ(unlocked, (std::vector<std::pair<int, bool>>{{1, false}}));

  ASSERT_EQ(pos.posUnlockData().listareaunlock_size(), 1);
  const Msg::AreaUnLock& entry = pos.posUnlockData().listareaunlock(0);
  EXPECT_EQ(entry.areaindex(), 1);
  EXPECT_FALSE(entry.isadvarea());
  EXPECT_EQ(entry.usedcount(), 10);
  EXPECT_TRUE(entry.bisunlock());
  EXPECT_TRUE(pos.IsUnlockArea(1, false));
  EXPECT_FALSE(pos.IsUnlockArea(1, true));
}

TEST_F(PosUnlockDataMgrTest, TheHighestUnlockedNormalPartCounts) {
  struct Case {
    std::vector<std::pair<int, bool>> unlocked;  // (area, advanced part)
    int maxArea;
  };
  // A result of 0 stands both for no unlocked part and for area 0 alone. The last case unlocks 3
  // before 1 and still expects 3, which tells the maximum apart from the most recent unlock.
  const Case cases[] = {
      {{}, 0},
      {{{1, false}, {2, false}}, 2},
      {{{3, true}}, 0},  // advanced parts do not count
      {{{0, false}, {3, true}}, 0},
      {{{3, false}, {1, false}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.unlocked));
    game::PosUnlockDataMgr& pos = Start();
    for (auto [area, adv] : c.unlocked) pos.UnlockArea(area, adv);
    EXPECT_EQ(pos.GetUserMaxUnlockArea(), c.maxArea);
    // The same answer from the record read back at the next start.
    world.mgr().SavePlayerDataToDrive();
    // The restart reads the store, so the save has to come before it. From here on pos refers to a
    // destroyed manager and only reloaded may be used.
    game::PosUnlockDataMgr& reloaded = world.StartManager().PosUnlockDataMgr();
    EXPECT_EQ(reloaded.GetUserMaxUnlockArea(), c.maxArea);
  }
}

TEST_F(PosUnlockDataMgrTest, AShortAskCountListIsPaddedToEveryAreaAndSavedAgain) {
  Msg::PosUnlockData stored;
  stored.add_listrestlockaskcount(3);
  stored.add_listrestlockaskcount(1);
  // Two stored counts become four, one for each area of the test table, with zeros at the end. The
  // padding marks the data dirty, so it reaches the device even if nothing else changes.
  game::PosUnlockDataMgr& pos = Start(stored);
  EXPECT_TRUE(pos.BDirty());
  EXPECT_EQ(std::vector<int>(pos.posUnlockData().listrestlockaskcount().begin(),
                             pos.posUnlockData().listrestlockaskcount().end()),
            (std::vector<int>{3, 1, 0, 0}));
  pos.AddLockRestAskCount(2);
  EXPECT_EQ(pos.GetLockRestAskCount(2), 1);
  world.RunSeconds(1.2f);
  const Msg::PlayerData saved = playerdatatest::CommittedRecord(dir.path());
  EXPECT_EQ(saved.posunlockdata().listrestlockaskcount_size(), 4);
  EXPECT_EQ(saved.posunlockdata().listrestlockaskcount(2), 1);

  // A full list is left alone and does not make the record dirty.
  EXPECT_FALSE(Start(saved.posunlockdata()).BDirty());
}

TEST_F(PosUnlockDataMgrTest, HrWaitSlotsGrowOnDemandAndMoveFromStartToDone) {
  int64_t now = 1'734'000'000'000;  // above 2^31 ms, as real times are
  // The clock reads now by reference, so assigning to the variable moves time for the manager
  // without any frame.
  game::ZebUtility::SetClock([&now] { return now; });
  game::PosUnlockDataMgr& pos = Start();
  pos.BDirty(false);  // the new record's ask-count padding
  // Asking for index 2 of an empty list creates slots 0 to 2. The skipped slots hold 0, and only
  // the requested one gets the current time.
  pos.CheckHrPosAdUnlockStartTime(2);
  ASSERT_EQ(pos.posUnlockData().listhrposadunlockstarttime_size(), 3);
  EXPECT_EQ(pos.GetHrPosAdUnlockStartTime(0), 0);
  EXPECT_EQ(pos.GetHrPosAdUnlockStartTime(2), now);
  EXPECT_FALSE(pos.BDirty()) << "the wait slots ride along with other saves";

  const int64_t started = now;
  now += 90'500;
  pos.CheckHrPosAdUnlockStartTime(2);
  EXPECT_EQ(pos.GetHrPosAdUnlockStartTime(2), started) << "a running wait is kept";
  EXPECT_EQ(pos.GetAdHrPosUnlockTimeLeft(2), 90'500) << "the elapsed time, not the time left";

  // Finishing overwrites the start time with 1, so the 64-bit difference becomes
  // 1'734'000'090'499. Its low 32 bits, read as a signed number, are -1'166'697'085, which is what
  // the elapsed-time getter must then return.
  pos.FinishAdHrPosUnlockTime(2);
  EXPECT_EQ(pos.GetHrPosAdUnlockStartTime(2), 1);
  pos.CheckHrPosAdUnlockStartTime(2);
  EXPECT_EQ(pos.GetHrPosAdUnlockStartTime(2), 1) << "a finished wait is kept";
  // Elapsed since the "1" marker: the low 32 bits of the 64-bit difference.
  EXPECT_EQ(pos.GetAdHrPosUnlockTimeLeft(2), static_cast<int32_t>(static_cast<uint32_t>(now - 1)));
  EXPECT_EQ(pos.posUnlockData().listhrposadunlockstarttime_size(), 3);
}

TEST_F(PosUnlockDataMgrTest, UnlockingAPositionAgainAppendsItAgainAndAnnouncesItAgain) {
  game::PosUnlockDataMgr& pos = Start();
  std::vector<int> announced;
  world.events().Subscribe(game::PosUnlockEvent::EventId,
                           [&](void*, const engine::GameEventArgs& e) {
                             announced.push_back(static_cast<const game::PosUnlockEvent&>(e).posId);
                           });
  // Nothing filters duplicates: each call adds a list entry and queues an event, so the count is
  // the number of calls, not of distinct positions.
  pos.UnlockPos(12);
  pos.UnlockPos(12);
  EXPECT_TRUE(announced.empty()) << "PosUnlockEvent is queued";
  world.Frame();
  EXPECT_EQ(announced, (std::vector<int>{12, 12}));
  EXPECT_EQ(pos.GetUnLockPos(), (std::vector<int>{12, 12}));
  EXPECT_EQ(pos.GetUnLockPosCount(), 2);
  EXPECT_TRUE(pos.PosIsUnlock(12));
  EXPECT_FALSE(pos.PosIsUnlock(13));
}

TEST_F(PosUnlockDataMgrTest, LockingARestPlaceIsAnnouncedBeforeItReturns) {
  game::PosUnlockDataMgr& pos = Start();
  std::vector<int> locked;
  world.events().Subscribe(game::LockRestEvent::EventId,
                           [&](void*, const engine::GameEventArgs& e) {
                             locked.push_back(static_cast<const game::LockRestEvent&>(e).areaIndex);
                           });
  EXPECT_FALSE(pos.RestIsLock(1));
  // No Frame runs before the checks, so the subscriber has to be called from inside LockRestPos
  // for them to hold.
  pos.LockRestPos(1);
  EXPECT_EQ(locked, std::vector<int>{1});
  EXPECT_TRUE(pos.RestIsLock(1));
  EXPECT_TRUE(pos.BDirty());
}

TEST_F(PosUnlockDataMgrTest, AreaOperationsRefuseAnIndexOutsideTheTableAndChangeNothing) {
  game::PosUnlockDataMgr& pos = Start();
  const std::string before = pos.posUnlockData().SerializeAsString();
  // The values are just below the range, just past its end (4), and far beyond it. The last
  // matters for the wait slots, which grow on demand: without the range check, that index would
  // ask for a billion entries.
  for (int area : {-1, playerdatatest::kAreaCount, 1'000'000'000}) {
    SCOPED_TRACE(area);
    EXPECT_THROW(pos.AddAreaUnlockUsed(area, false, 1), std::out_of_range);
    EXPECT_THROW(pos.UnlockArea(area, true), std::out_of_range);
    EXPECT_THROW(pos.IsUnlockArea(area, false), std::out_of_range);
    EXPECT_THROW(pos.LockRestPos(area), std::out_of_range);
    EXPECT_THROW(pos.AddLockRestAskCount(area), std::out_of_range);
    EXPECT_THROW(pos.CheckHrPosAdUnlockStartTime(area), std::out_of_range);
    EXPECT_THROW(pos.GetHrPosAdUnlockStartTime(area), std::out_of_range);
  }
  EXPECT_EQ(pos.posUnlockData().SerializeAsString(), before);
  // Together with the unchanged bytes, this shows that UnlockArea throws before it queues its
  // event.
  EXPECT_EQ(world.events().QueuedCount(), 0u);
}

}  // namespace
