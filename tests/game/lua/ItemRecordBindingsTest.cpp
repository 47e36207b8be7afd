/*
 * Checks who owns an item record while it moves between the player's stack, a Lua script and the
 * reference pool. Popping a record hands it to the script, adding it gives it back to the game and
 * empties the script's object, and letting the garbage collector take a held record destroys the
 * item along with its drawing. The tests follow this through three counts: items on the stack,
 * items drawn by the area's renderer, and records in use in the pool. Two of these can differ for
 * a while, since an item held by a script is off the stack but still drawn.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include "UnlockWorld.h"
#include "engine/framework/ReferencePool.h"
#include "engine/script/LuaState.h"
#include "game/lua/LuaComponent.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/AreaItemRenderer.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/player/PlayerEntityData.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using engine::LuaValue;
using ::testing::HasSubstr;
using unlocktest::UnlockWorld;

// Put in front of each chunk that Run and Fails execute. `p` is a local and has to be fetched anew
// each time, so anything a test needs across several chunks, such as `held`, must be a global.
const std::string kPlayer = "local p = GamePlayMgr.Instance.PlayerEntityLogic ";

// The unlock world's player in area 0 with the item renderers drawing its stack, and the
// script host on top.
class ItemRecordBindingsTest : public ::testing::Test {
 protected:
  // The renderers take their render service from GameEntry, so the world has to be up before Init
  // is called.
  ItemRecordBindingsTest() : world(dir.path(), {}) {
    renderers.Init(game::GameEntry::Render());
    host = std::make_unique<game::LuaComponent>();
  }
  ~ItemRecordBindingsTest() override {
    host.reset();  // collects what scripts still hold while the renderers are there
    renderers.UnInit();
  }

  // Hands the player `count` items of the type, drawn where the player stands, as a machine
  // would, and lets them settle on the stack.
  void Carry(ConfigPB::ItemType type, int count, int moneyValue = 0) {
    for (int i = 0; i < count; ++i) {
      // Clears the collecting cooldown so that it does not hold up the next item when several are
      // handed over in a row.
      world.player().Data().CollectItemCD = 0.0f;
      auto* record = engine::ReferencePool::Acquire<game::AreaItemRenderData>();
      record->itemType = type;
      record->currPosRot = game::ItemPosRotInfo(world.PlayerPos());
      // The returned index is the item's handle in the renderer of area 0. The record keeps it so
      // that the drawn instance can be found, moved and removed later.
      record->renderIndex = renderers.AddItemRenderer(0, type, record->currPosRot);
      world.player().AddItemRenderData(record, moneyValue);
    }
    // Time for the items to finish their flight; tests compare positions and counts only after
    // that.
    world.RunSeconds(3.0);
  }
  int Carried(ConfigPB::ItemType type) { return world.player().GetItemRenderDataCount(type); }
  game::AreaItemRenderer& Drawn(ConfigPB::ItemType type) { return *renderers.GetRenderer(0, type); }
  // Counts records in use across the whole pool, wherever they are held. Tests take a baseline
  // first and compare with it.
  static size_t RecordsInUse() {
    return engine::ReferencePool::GetInfo<game::AreaItemRenderData>().usingCount;
  }
  // The assertion leaves only this helper and not the calling test. An Eval whose chunk fails
  // therefore goes on to read the `result` of an earlier chunk, with the failure already recorded.
  void Run(const std::string& code) {
    const engine::LuaResult run = host->GlobalLuaEnv().Run(kPlayer + code, "records.lua");
    ASSERT_TRUE(run.ok) << code << ": " << run.error;
  }
  std::string Fails(const std::string& code) {
    const engine::LuaResult run = host->GlobalLuaEnv().Run(kPlayer + code, "records.lua");
    EXPECT_FALSE(run.ok) << code;
    return run.error;
  }
  LuaValue Eval(const std::string& code) {
    Run("result = (function() " + code + " end)()");
    return host->GlobalLuaEnv().GetGlobal("result");
  }
  int64_t HeaderItemCount() {
    const LuaValue value = Eval("return p.PlayerEntityData.HeaderItemCount");
    const auto* count = std::get_if<int64_t>(&value);
    // Returns -1 for anything but an integer, so a failed read cannot pass for a real count.
    return count ? *count : -1;
  }

  testsupport::TempDir dir{"lua-records"};
  UnlockWorld world;
  game::MapItemRendererMgr renderers;
  std::unique_ptr<game::LuaComponent> host;
};

TEST_F(ItemRecordBindingsTest, APoppedGoodsRecordGoesBackOnTheStackAndIsDrawnThere) {
  Carry(ConfigPB::NorItem, 3);
  ASSERT_EQ(Drawn(ConfigPB::NorItem).ItemCount(), 3);
  const size_t inUse = RecordsInUse();

  Run("held = p:PopAreaItemRenderData(ItemType.NorItem)");
  EXPECT_EQ(Carried(ConfigPB::NorItem), 2);
  EXPECT_EQ(HeaderItemCount(), 2);
  EXPECT_EQ(Eval("return held.itemType"), LuaValue(int64_t{ConfigPB::NorItem}));
  EXPECT_EQ(Drawn(ConfigPB::NorItem).ItemCount(), 3) << "the held item is still drawn";
  EXPECT_EQ(RecordsInUse(), inUse);
  // Read while the script still owns the record, because the object can no longer be read after
  // the hand-over.
  const int handle = static_cast<int>(std::get<int64_t>(Eval("return held.renderIndex")));
  const float poppedAtX = Drawn(ConfigPB::NorItem).GetItemPosRotInfo(handle)->pos.x;

  // The player walks off; the held item stays where it was taken.
  world.Walk(engine::Vector2(1.0f, 0.0f), 1.0f);
  const float playerX = world.PlayerPos().x;
  // Makes sure that the player is more than 3 units away from the held item. Without this gap, the
  // later check that the item is drawn within 2 units of the player would also pass for an item
  // that never moved.
  ASSERT_GT(playerX - poppedAtX, 3.0f);
  EXPECT_FLOAT_EQ(Drawn(ConfigPB::NorItem).GetItemPosRotInfo(handle)->pos.x, poppedAtX);

  Run("p:AddItemRenderData(held, 0)");
  EXPECT_EQ(Carried(ConfigPB::NorItem), 3);
  EXPECT_EQ(HeaderItemCount(), 3);
  world.RunSeconds(3.0);
  EXPECT_EQ(Drawn(ConfigPB::NorItem).ItemCount(), 3);
  EXPECT_EQ(RecordsInUse(), inUse);
  // The handle from before the hand-over still finds the item: within one area the record keeps
  // its drawn instance and only the position changes.
  const game::ItemPosRotInfo* drawn = Drawn(ConfigPB::NorItem).GetItemPosRotInfo(handle);
  ASSERT_NE(drawn, nullptr);
  EXPECT_LT(std::abs(drawn->pos.x - world.PlayerPos().x), 2.0f)
      << "the item flew onto the stack and is drawn there";

  // The game owns the record now: the script's object is empty.
  EXPECT_THAT(Fails("local t = held.itemType"),
              HasSubstr("AreaItemRenderData.itemType: this AreaItemRenderData was already "
                        "handed over"));
}

TEST_F(ItemRecordBindingsTest, ADroppedRecordIsDestroyedLikeAVanishedItem) {
  Carry(ConfigPB::AdvItem, 2);
  const size_t inUse = RecordsInUse();
  const int drawn = Drawn(ConfigPB::AdvItem).ItemCount();
  // `r` is a local, so nothing refers to the record once the chunk has ended. It stays drawn until
  // the collector runs, which the next check relies on.
  const int handle = static_cast<int>(std::get<int64_t>(
      Eval("local r = p:PopAreaItemRenderData(ItemType.AdvItem) return r.renderIndex")));
  ASSERT_NE(Drawn(ConfigPB::AdvItem).GetItemPosRotInfo(handle), nullptr);
  // A first full collection runs the finalizers of unreachable objects, and a second one frees the
  // objects themselves.
  Run("collectgarbage() collectgarbage()");
  EXPECT_EQ(RecordsInUse(), inUse - 1) << "the record went back to the pool";
  EXPECT_EQ(Drawn(ConfigPB::AdvItem).ItemCount(), drawn - 1);
  EXPECT_EQ(Drawn(ConfigPB::AdvItem).GetItemPosRotInfo(handle), nullptr);
  EXPECT_EQ(Carried(ConfigPB::AdvItem), 1);
  // Lets a few frames pass to show that no later update draws the item again.
  world.RunFrames(5);
  EXPECT_EQ(Drawn(ConfigPB::AdvItem).ItemCount(), drawn - 1);
}

TEST_F(ItemRecordBindingsTest, ARecordHeldAcrossAnAreaChangeIsDrawnInTheNewArea) {
  Carry(ConfigPB::NorItem, 1);
  Run("held = p:PopAreaItemRenderData(ItemType.NorItem)");
  // The player moves on to area 1 with an empty stack, as an area change leaves it (this
  // world's tables have no upgrades for area 1, so the character cannot walk there).
  world.player().Stack().areaIndex = 1;
  // The stack and the player data each hold an area index, and both are moved so that they agree.
  world.player().Data().CurrAreaIndex = 1;
  world.RunFrames(2);
  EXPECT_EQ(Drawn(ConfigPB::NorItem).ItemCount(), 1) << "the held item is still drawn";

  Run("p:AddItemRenderData(held, 0)");
  world.RunSeconds(3.0);
  // Renderers are kept per area, so the item must leave the one of area 0 and appear in that of
  // area 1. Its handle there is read from the record again, since an index belongs to the renderer
  // that gave it out.
  game::AreaItemRenderer& area1 = *renderers.GetRenderer(1, ConfigPB::NorItem);
  EXPECT_EQ(Drawn(ConfigPB::NorItem).ItemCount(), 0);
  EXPECT_EQ(area1.ItemCount(), 1);
  const game::AreaItemRenderData* record =
      world.player().Stack().GetItemRenderData(ConfigPB::NorItem).back();
  const game::ItemPosRotInfo* drawn = area1.GetItemPosRotInfo(record->renderIndex);
  ASSERT_NE(drawn, nullptr);
  EXPECT_FLOAT_EQ(drawn->pos.x, record->currPosRot.pos.x);
}

TEST_F(ItemRecordBindingsTest, WrongRecordsAreCleanErrorsAndLoseNothing) {
  // Two items are the starting stock. The first four rows move nothing. The fifth pops one and
  // puts it back before its second add is refused, which leaves two. The sixth pops one, has it
  // refused and drops it, which leaves one.
  Carry(ConfigPB::NorItem, 2);
  const struct {
    std::string code;
    std::string error;
  } cases[] = {
      {"p:AddItemRenderData(nil, 0)", "an AreaItemRenderData expected, got nil"},
      {"p:AddItemRenderData(5, 0)", "AreaItemRenderData expected, got number"},
      {"p:AddItemRenderData(p, 0)", "AreaItemRenderData expected, got PlayerEntityLogic"},
      {"p:PopAreaItemRenderData(7)", "7 is not an item type"},
      {"local r = p:PopAreaItemRenderData(ItemType.NorItem) p:AddItemRenderData(r, 0) "
       "p:AddItemRenderData(r, 0)",
       "this AreaItemRenderData was already handed over"},
      {"local r = p:PopAreaItemRenderData(ItemType.NorItem) p:AddItemRenderData(r, -1)",
       "the money value is negative"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(Fails(c.code), HasSubstr(c.error)) << c.code;
    // Collects now so that a record dropped by this row is destroyed before the next row runs and
    // before the final counts.
    Run("collectgarbage() collectgarbage()");
  }
  // Only the refused negative value cost an item (the script dropped it); the record handed
  // twice is on the stack once.
  EXPECT_EQ(Carried(ConfigPB::NorItem), 1);
  EXPECT_EQ(Drawn(ConfigPB::NorItem).ItemCount(), 1);

  // A refused hand-over leaves the record with the script, which may hand it over properly.
  Run("held = p:PopAreaItemRenderData(ItemType.NorItem) "
      "assert(not pcall(p.AddItemRenderData, p, held, -1)) p:AddItemRenderData(held, 0)");
  EXPECT_EQ(Carried(ConfigPB::NorItem), 1);
  // Popping a type of which nothing is carried gives nil and raises no error.
  EXPECT_EQ(Eval("return p:PopAreaItemRenderData(ItemType.Money)"), LuaValue());
}

// Walks the count through 0, 2, 3, 3, 2 and 3: goods raise it, money leaves it alone, and a pop
// lowers it until the item is handed back.
TEST_F(ItemRecordBindingsTest, HeaderItemCountFollowsTheGoodsOnTheStack) {
  EXPECT_EQ(HeaderItemCount(), 0);
  Carry(ConfigPB::NorItem, 2);
  EXPECT_EQ(HeaderItemCount(), 2);
  Carry(ConfigPB::AdvItem, 1);
  EXPECT_EQ(HeaderItemCount(), 3);
  // A money note passes through the stack without being carried.
  Carry(ConfigPB::Money, 1, 10);
  EXPECT_EQ(HeaderItemCount(), 3);
  Run("kept = p:PopAreaItemRenderData(ItemType.AdvItem)");
  EXPECT_EQ(HeaderItemCount(), 2);
  EXPECT_EQ(HeaderItemCount(), Carried(ConfigPB::NorItem) + Carried(ConfigPB::AdvItem));
  // The money value may be left out when a record is handed back.
  Run("p:AddItemRenderData(kept)");
  EXPECT_EQ(HeaderItemCount(), 3);
  // Scripts can read the count but not set it, and the refused write leaves it at 3.
  EXPECT_THAT(Fails("p.PlayerEntityData.HeaderItemCount = 9"), HasSubstr("HeaderItemCount"));
  EXPECT_EQ(HeaderItemCount(), 3);
}

}  // namespace
