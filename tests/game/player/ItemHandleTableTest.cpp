#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "game/player/ItemHandleTable.h"

namespace {

using game::ItemHandleTable;

TEST(ItemHandleTableTest, FindsSetsAndErases) {
  ItemHandleTable table(8);
  EXPECT_EQ(table.Find(1), -1);
  EXPECT_TRUE(table.Set(1, 10));
  EXPECT_TRUE(table.Set(2, 20));
  EXPECT_TRUE(table.Set(1, 11));  // update in place
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.Find(1), 11);
  EXPECT_EQ(table.Erase(1), 11);
  EXPECT_EQ(table.Erase(1), -1);
  EXPECT_EQ(table.Find(1), -1);
  EXPECT_EQ(table.Find(2), 20);
  EXPECT_FALSE(table.Set(0, 1));  // handles start at 1
  EXPECT_FALSE(table.Set(-3, 1));
}

TEST(ItemHandleTableTest, RefusesMoreThanItsCapacity) {
  ItemHandleTable table(4);
  for (int h = 1; h <= 4; ++h) EXPECT_TRUE(table.Set(h, h));
  EXPECT_FALSE(table.Set(5, 5));
  EXPECT_TRUE(table.Set(3, 30));  // updating a live handle still works when full
  table.Erase(2);
  EXPECT_TRUE(table.Set(5, 5));
}

// Handles whose home entries collide (the table has 16 entries for 8 live handles) must all
// stay reachable when members of their probe run are erased, in any order, across wrap-around.
TEST(ItemHandleTableTest, CollidingRunsSurviveErasure) {
  ItemHandleTable table(8);
  const std::vector<int> handles{15, 31, 47, 16, 32, 14, 30};
  for (size_t i = 0; i < handles.size(); ++i) ASSERT_TRUE(table.Set(handles[i], int(i)));
  for (size_t gone = 0; gone < handles.size(); ++gone) {
    ASSERT_EQ(table.Erase(handles[gone]), int(gone));
    for (size_t i = gone + 1; i < handles.size(); ++i)
      EXPECT_EQ(table.Find(handles[i]), int(i))
          << "handle " << handles[i] << " after erasing " << handles[gone];
  }
  EXPECT_EQ(table.size(), 0u);
}

// Long churn like a running map: handles only grow, items live for random spans.
TEST(ItemHandleTableTest, MatchesAReferenceMapUnderChurn) {
  engine::Random::InitState(7);
  ItemHandleTable table(512);
  std::unordered_map<int, int> reference;
  std::vector<int> live;
  int next = 0;
  for (int step = 0; step < 200000; ++step) {
    const bool add = live.empty() || (live.size() < 512 && engine::Random::value() < 0.5f);
    if (add) {
      const int handle = ++next;
      ASSERT_TRUE(table.Set(handle, step));
      reference[handle] = step;
      live.push_back(handle);
    } else {
      const int pick = engine::Random::Range(0, static_cast<int>(live.size()));
      const int handle = live[pick];
      live[pick] = live.back();
      live.pop_back();
      ASSERT_EQ(table.Erase(handle), reference[handle]);
      reference.erase(handle);
    }
  }
  ASSERT_EQ(table.size(), reference.size());
  for (const auto& [handle, slot] : reference) EXPECT_EQ(table.Find(handle), slot);
  for (int gone = 1; gone <= next; gone += 97) {
    if (!reference.count(gone)) {
      EXPECT_EQ(table.Find(gone), -1);
    }
  }
}

}  // namespace
