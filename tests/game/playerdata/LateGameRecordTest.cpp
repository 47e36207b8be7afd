/*
 * Builds small config tables by hand, passes them to LateGameRecord::Build and checks the player
 * record or the error text that comes back. AddPos and AddBuff append rows in call order, and the
 * tests list some rows out of order on purpose, so a result that merely followed the table would
 * fail. Two tests cover what a good table yields; the last covers tables whose positions can't all
 * be opened.
 */
#include "game/playerdata/LateGameRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The row stays owned by the table, so the returned pointer is good only while the table lives. In
// the costs used here the second number is the gold price, as {0, 40} ends up as 40 gold paid; an
// empty list leaves the row without a cost.
ConfigPB::AreaPos* AddPos(ConfigPB::Table& table, int posId, int dependPosId,
                          std::vector<int> cost) {
  ConfigPB::AreaPos* pos = table.add_areapos();
  pos->set_posid(posId);
  pos->set_dependposid(dependPosId);
  for (int c : cost) pos->add_unlockcost(c);
  return pos;
}

void AddBuff(ConfigPB::Table& table, int id, int area, ConfigPB::BuffEffectType type, int level) {
  ConfigPB::Buff* buff = table.add_buff();
  buff->set_buffid(id);
  buff->set_areaid(area);
  buff->set_effecttype(type);
  buff->set_bufflevel(level);
}

std::vector<int> UnlockList(const Msg::PlayerData& record) {
  const auto& list = record.posunlockdata().listunlockpos();
  return {list.begin(), list.end()};
}

TEST(LateGameRecord, UnlocksEveryPositionAfterItsDependencyAndPaysItsGoldPrice) {
  ConfigPB::Table table;
  AddPos(table, 3, 2, {0, 150});  // listed before the position it depends on
  AddPos(table, 1, 0, {});
  AddPos(table, 2, 1, {0, 40});
  AddPos(table, 4, 1, {1, 0});  // unlocked by a rewarded ad: nothing paid
  ConfigPB::AreaInfo* area = table.add_areainfo();
  area->set_areaid(0);
  area->set_norareaunlockcost(20);
  area->set_advareaunlockcoset(3300);

  Msg::PlayerData record;
  std::string error;
  ASSERT_TRUE(game::LateGameRecord::Build(table, record, &error)) << error;
  const std::vector<int> order = UnlockList(record);
  ASSERT_EQ(order.size(), 4u);
  const auto at = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  EXPECT_LT(at(1), at(2));
  EXPECT_LT(at(2), at(3));
  EXPECT_LT(at(1), at(4));

  std::vector<std::pair<int, int>> paid;
  for (const auto& e : record.posunlockdata().listposusegold())
    paid.emplace_back(e.posid(), e.usedcount());
  // Sorted because only the pairs matter here, not the order of payment. Positions 1 (no cost) and
  // 4 (gold part 0) must leave no entry at all, rather than an entry of 0.
  std::sort(paid.begin(), paid.end());
  EXPECT_EQ(paid, (std::vector<std::pair<int, int>>{{2, 40}, {3, 150}}));

  // The single area gives two entries, one for its ad part and one for the rest, each with its own
  // price.
  ASSERT_EQ(record.posunlockdata().listareaunlock_size(), 2);
  for (const auto& part : record.posunlockdata().listareaunlock()) {
    EXPECT_TRUE(part.bisunlock());
    EXPECT_EQ(part.usedcount(), part.isadvarea() ? 3300 : 20);
  }
  EXPECT_EQ(record.normaldata().goldcount(), game::LateGameRecord::kGold);
  EXPECT_EQ(record.guidedata().listfinishguide_size(), Msg::Max - 1);
}

// Buffs are grouped by area and effect type, and each group keeps its highest level. Area 0 lists
// levels 0, 2, 1 for WorkersHire, so 1003 must win although 1002 comes after it; 1011 is alone in
// its group, and area 1 gives 2002.
TEST(LateGameRecord, TakesTheLastLevelOfEachBuffOfEachArea) {
  ConfigPB::Table table;
  AddBuff(table, 1001, 0, ConfigPB::BuffEffectWorkersHire, 0);
  AddBuff(table, 1003, 0, ConfigPB::BuffEffectWorkersHire, 2);
  AddBuff(table, 1002, 0, ConfigPB::BuffEffectWorkersHire, 1);
  AddBuff(table, 1011, 0, ConfigPB::BuffEffectVending, 0);
  AddBuff(table, 2001, 1, ConfigPB::BuffEffectWorkersHire, 0);
  AddBuff(table, 2002, 1, ConfigPB::BuffEffectWorkersHire, 1);

  Msg::PlayerData record;
  ASSERT_TRUE(game::LateGameRecord::Build(table, record, nullptr));
  std::vector<int> ids(record.buffdatas().listbuffdata().begin(),
                       record.buffdatas().listbuffdata().end());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1003, 1011, 2002}));
}

TEST(LateGameRecord, RefusesATableWhosePositionsCannotAllOpen) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> positions;  // (PosID, DependPosId)
    const char* reason;
  };
  const Case cases[] = {
      {"a missing dependency", {{1, 0}, {2, 9}}, "position 9, which the table lacks"},
      {"a cycle", {{1, 2}, {2, 1}}, "depends on itself"},
      {"a position depending on itself", {{5, 5}}, "depends on itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigPB::Table table;
    // No costs are needed, since only the dependencies decide these cases; a dependency of 0 means
    // none.
    for (auto [id, depend] : c.positions) AddPos(table, id, depend, {});
    Msg::PlayerData record;
    std::string error;
    EXPECT_FALSE(game::LateGameRecord::Build(table, record, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
