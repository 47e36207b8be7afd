/*
 * Runs the player's logic inside a PlayerWorld and checks walking, the carried item stack, money,
 * dropping and coffee. Most tests act through the player's public calls and then read Data(), the
 * stack or the rigidbody. Effects that need time, such as the collect countdown, flights and
 * re-packing, are reached by running the world for some frames or seconds. Item tests go through
 * Offer, which keeps the game's order of check first, then add.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlayerWorld.h"
#include "engine/framework/EventPool.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Transform.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/IPlayerCoffeeCup.h"
#include "game/player/IPlayerCoffeeDrinker.h"
#include "game/player/IPlayerPutItemReceiver.h"
#include "game/player/PlayerEntityGetCoffeeEvent.h"
#include "game/player/PlayerEntityGiveCoffeeEvent.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/player/PlayerEntityStartMoveEvent.h"
#include "game/player/PlayerEntityStopMoveEvent.h"
#include "game/player/PlayerMark.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace {

using game::AreaItemRenderData;
using game::PlayerEntityLogic;
using playertest::PlayerWorld;

// Collects one record of the type, as a machine would once the collect countdown allows.
bool Offer(PlayerEntityLogic& player, ConfigPB::ItemType type) {
  // Collecting an item starts a countdown that blocks the next one, so it is cleared here to let a
  // test stack several items in the same frame.
  player.Data().CollectItemCD = 0.0f;
  // The record is made only after the check has passed, so a refused offer leaves none behind to
  // release.
  if (!player.CheckAddItemRenderData(type)) return false;
  player.AddItemRenderData(PlayerWorld::MakeRecord(type), 0);
  return true;
}

class PlayerEntityLogicTest : public testing::Test {
 protected:
  // Must stay above `player`: members are initialised in order, and showing the player needs the
  // finished world.
  PlayerWorld world;
  PlayerEntityLogic* player = &world.ShowPlayer();
};

// A zero vector cannot be normalised, so it needs its own handling. It still counts as moving, but
// with direction, yaw and velocity at zero.
TEST_F(PlayerEntityLogicTest, ZeroDirectionWalksInPlaceFacingZero) {
  player->RefreshMoveDir(engine::Vector2(0.0f, 0.0f), false);
  EXPECT_TRUE(player->Data().BMoving);
  EXPECT_EQ(player->Data().CurrDir, engine::Vector2(0.0f));
  EXPECT_FLOAT_EQ(player->Data().Rot.y, 0.0f);
  EXPECT_NEAR(player->transform()->eulerAngles().y, 0.0f, 1e-3f);
  ASSERT_NE(player->cachedRigidbody, nullptr);
  EXPECT_EQ(player->cachedRigidbody->velocity(), engine::Vector3(0.0f));
}

TEST_F(PlayerEntityLogicTest, DirectionTurnsAndWalksAtTableSpeed) {
  player->RefreshMoveDir(engine::Vector2(3.0f, 0.0f), false);  // normalised to (1, 0)
  EXPECT_EQ(player->Data().CurrDir, engine::Vector2(1.0f, 0.0f));
  // Data().Rot holds radians with the opposite sign to the transform's degrees: facing +x is -pi/2
  // here and 90 there. Code that converts between them must flip the sign.
  EXPECT_NEAR(player->Data().Rot.y, -1.5707963f, 1e-5f);
  EXPECT_NEAR(player->transform()->eulerAngles().y, 90.0f, 1e-3f);
  const engine::Vector3 v = player->cachedRigidbody->velocity();
  EXPECT_NEAR(v.x, 5.0f, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
  // Walking frees only x and z. Standing freezes everything, so other bodies cannot push the
  // player away.
  EXPECT_EQ(player->cachedRigidbody->constraints(),
            engine::kFreezePositionY | engine::kFreezeRotation);
  player->StopMove(false);
  EXPECT_FALSE(player->Data().BMoving);
  EXPECT_EQ(player->cachedRigidbody->velocity(), engine::Vector3(0.0f));
  EXPECT_EQ(player->cachedRigidbody->constraints(), engine::kFreezeAll);
}

// The second direction arrives while already walking and raises no start event, so the two starts
// are the first walk and the one after the stops. Stop requests are not filtered: the second one,
// made while standing, is counted as well.
TEST_F(PlayerEntityLogicTest, StartMoveOncePerWalkStopMoveEveryRequest) {
  int starts = 0;
  int stops = 0;
  engine::EventPool& events = game::GameEntry::Event();
  events.Subscribe(game::PlayerEntityStartMoveEvent::EventId,
                   [&](void*, const engine::GameEventArgs&) { ++starts; });
  events.Subscribe(game::PlayerEntityStopMoveEvent::EventId,
                   [&](void*, const engine::GameEventArgs&) { ++stops; });
  player->RefreshMoveDir(engine::Vector2(0.0f, 1.0f), false);
  player->RefreshMoveDir(engine::Vector2(1.0f, 1.0f), false);
  player->StopMove(false);
  player->StopMove(false);
  player->RefreshMoveDir(engine::Vector2(1.0f, 0.0f), false);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(stops, 2);
}

// While InGuide is set, a direction is recorded but neither turns nor moves the player, so the
// tutorial can steer him. Passing true as the second argument overrides this for turning.
// RefreshPos has no such override here.
TEST_F(PlayerEntityLogicTest, GuideKeepsTheBodyStillUnlessForced) {
  player->InGuide = true;
  player->RefreshMoveDir(engine::Vector2(1.0f, 0.0f), false);
  EXPECT_EQ(player->Data().CurrDir, engine::Vector2(1.0f, 0.0f));
  EXPECT_EQ(player->cachedRigidbody->velocity(), engine::Vector3(0.0f));
  EXPECT_NEAR(player->transform()->eulerAngles().y, 0.0f, 1e-3f);
  player->RefreshMoveDir(engine::Vector2(1.0f, 0.0f), true);
  EXPECT_NEAR(player->transform()->eulerAngles().y, 90.0f, 1e-3f);
  const engine::Vector3 before = player->transform()->position();
  player->RefreshPos(engine::Vector3(5.0f, 3.0f, 5.0f));
  EXPECT_EQ(player->transform()->position(), before) << "placing is ignored in the tutorial";
}

// `offers` may run past the point where the player is full. The accepted counts tell how many of
// each type got in.
struct CapacityCase {
  const char* name;
  std::vector<ConfigPB::ItemType> offers;
  int acceptedNormal;
  int acceptedAdvanced;
};

class PlayerCapacityTest : public testing::TestWithParam<CapacityCase> {};

// The return value of Offer is ignored on purpose, since refusals are part of each case. The check
// asks whether there is space left before the item is added, not whether the item fits, so the
// last one may go over the capacity.
TEST_P(PlayerCapacityTest, AcceptsWhileSpaceUsedIsBelowCapacity) {
  const CapacityCase& c = GetParam();
  PlayerWorld world;
  PlayerEntityLogic& player = world.ShowPlayer();
  ASSERT_EQ(player.Data().capacityBuffCfg->buffvalue(), playertest::kArea0Capacity);
  for (ConfigPB::ItemType type : c.offers) Offer(player, type);
  EXPECT_EQ(player.GetItemRenderDataCount(ConfigPB::NorItem), c.acceptedNormal) << c.name;
  EXPECT_EQ(player.GetItemRenderDataCount(ConfigPB::AdvItem), c.acceptedAdvanced) << c.name;
  EXPECT_FALSE(player.CheckMax(ConfigPB::NorItem)) << c.name << ": ends full";
  EXPECT_TRUE(player.playerMark->CapacityMax->activeSelf()) << c.name << ": full indicator";
}

// A normal item takes one unit and an advanced one two. Ten units therefore hold ten normal or
// five advanced items.
INSTANTIATE_TEST_SUITE_P(
    Capacity10, PlayerCapacityTest,
    testing::Values(
        CapacityCase{"ten normal", std::vector<ConfigPB::ItemType>(12, ConfigPB::NorItem), 10, 0},
        CapacityCase{"five advanced", std::vector<ConfigPB::ItemType>(7, ConfigPB::AdvItem), 0, 5},
        // 9 units used still takes an advanced item (ends at 11), then nothing more
        CapacityCase{"nine then advanced",
                     {ConfigPB::NorItem, ConfigPB::NorItem, ConfigPB::NorItem, ConfigPB::NorItem,
                      ConfigPB::NorItem, ConfigPB::NorItem, ConfigPB::NorItem, ConfigPB::NorItem,
                      ConfigPB::NorItem, ConfigPB::AdvItem, ConfigPB::NorItem, ConfigPB::AdvItem},
                     9,
                     1}),
    [](const testing::TestParamInfo<CapacityCase>& info) {
      // Test names may not contain spaces, so they are turned into underscores. The readable name
      // stays in the failure messages.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// Uses the countdown that Offer leaves behind: 0.2 seconds after an item, the check fails. Running
// 0.25 seconds takes it past zero.
TEST_F(PlayerEntityLogicTest, CollectCountdownBlocksTheNextItem) {
  ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  EXPECT_NEAR(player->Data().CollectItemCD, 0.2f, 1e-6f);
  EXPECT_FALSE(player->CheckAddItemRenderData(ConfigPB::NorItem));
  world.RunSeconds(0.25);
  EXPECT_TRUE(player->CheckAddItemRenderData(ConfigPB::NorItem));
}

TEST_F(PlayerEntityLogicTest, ColumnsOpenAlongTheFacing) {
  // NorMax 4, NorSpace 1, Size [0.45, 0.45, 0.3]
  struct Expect {
    // z is not a depth. The stack stores an item's yaw there, which alternates between rotRight
    // and rotLight going up a column.
    float x, y, z;
  };
  const float L = playertest::kItemLength;
  const float H = playertest::kItemHeight;
  const float base = game::PlayerEntityData::CurrRowHeight_default;
  // A column holds four units, so items 1 to 4 climb one item height at a time at 0.1 L. Item 5
  // starts again at the bottom of the next column, one item length further on, with the yaw
  // pattern starting over.
  const std::vector<Expect> expected{
      {0.1f * L, base + H, PlayerEntityLogic::rotRight},
      {0.1f * L, base + 2 * H, PlayerEntityLogic::rotLight},
      {0.1f * L, base + 3 * H, PlayerEntityLogic::rotRight},
      {0.1f * L, base + 4 * H, PlayerEntityLogic::rotLight},
      {1.1f * L, base + H, PlayerEntityLogic::rotRight},
      {1.1f * L, base + 2 * H, PlayerEntityLogic::rotLight},
  };
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  const auto& list = player->Stack().GetItemRenderData(ConfigPB::NorItem);
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(list[i]->relativePos.x, expected[i].x, 1e-5f) << "item " << i + 1;
    EXPECT_NEAR(list[i]->relativePos.y, expected[i].y, 1e-5f) << "item " << i + 1;
    EXPECT_NEAR(list[i]->relativePos.z, expected[i].z, 1e-6f) << "item " << i + 1;
  }
}

TEST_F(PlayerEntityLogicTest, AdvancedItemOpensAColumnWhenItDoesNotFit) {
  // 3 normal items leave one unit of a 4-unit column: an advanced item (2 units) opens the next.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  ASSERT_TRUE(Offer(*player, ConfigPB::AdvItem));
  const AreaItemRenderData* adv = player->Stack().GetItemRenderData(ConfigPB::AdvItem).back();
  EXPECT_NEAR(adv->relativePos.x, 1.1f * playertest::kItemLength, 1e-5f);
  // The new column has four units and the advanced item takes two of them. The single unit left in
  // the first column is given up.
  EXPECT_EQ(player->Data().CurrRowSpaceRemaining, 2);
}

// Six items fill one column of four and start a second with two. After two are taken out, the
// remaining four fit into one column, and re-packing must bring them all to its x. They fly to
// their new places instead of jumping.
TEST_F(PlayerEntityLogicTest, RepackClosesGapsAndKeepsYaw) {
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  // Take the first two out (as a handler could from the bottom), leaving a gap.
  player->Stack().PopItemRenderData(ConfigPB::NorItem, false);
  player->Stack().PopItemRenderData(ConfigPB::NorItem, false);
  // A reference, so it shows the list as re-packing leaves it.
  const auto& list = player->Stack().GetItemRenderData(ConfigPB::NorItem);
  // The item now at the bottom was the third before. Its yaw must stay as it was and not be dealt
  // out anew by its new height.
  const float yawBefore = list[0]->relativePos.z;
  player->ResetItemFurrthestPos();
  ASSERT_EQ(list.size(), 4u);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_NEAR(list[i]->relativePos.x, 0.1f * playertest::kItemLength, 1e-5f) << i;
    EXPECT_EQ(list[i]->state, AreaItemRenderData::State::Flying);
  }
  EXPECT_NEAR(list[3]->relativePos.y, -0.27f + 4 * playertest::kItemHeight, 1e-5f);
  EXPECT_FLOAT_EQ(list[0]->relativePos.z, yawBefore);
}

// Nothing calls the re-pack here: the player's own routine must notice the gap. One of six items
// is gone, so the former fifth can drop back into the first column. It is checked to be in the
// second column first, or the test could pass without any re-packing.
TEST_F(PlayerEntityLogicTest, RepackRoutineWaitsForQuiet) {
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  player->Stack().PopItemRenderData(ConfigPB::NorItem, false);
  const auto& list = player->Stack().GetItemRenderData(ConfigPB::NorItem);
  const float movedX = list[3]->relativePos.x;  // was item 5, in the second column
  ASSERT_NEAR(movedX, 1.1f * playertest::kItemLength, 1e-5f);
  // Slightly more than two seconds, to leave room for the frame in which the routine acts.
  world.RunSeconds(2.2);
  EXPECT_NEAR(list[3]->relativePos.x, 0.1f * playertest::kItemLength, 1e-5f)
      << "re-packed within two quiet seconds";
}

// The player is filled up first to show that a note needs no room. The gold rises by 7 as soon as
// the note is added, and the note's record lives on only for its flight. bFlyEndDel marks it for
// removal on arrival, which must not pay again. AddOverflowMoney pays without a note: 7 + 5 = 12.
TEST_F(PlayerEntityLogicTest, MoneyIsCreditedAtOnceAndIgnoresCapacity) {
  game::NormalDataMgr& gold = world.playerData().NormalDataMgr();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  ASSERT_FALSE(player->CheckMax(ConfigPB::NorItem));
  const int before = gold.GetGold();
  AreaItemRenderData* note = PlayerWorld::MakeRecord(ConfigPB::Money, engine::Vector3(3, 0, 4));
  player->AddItemRenderData(note, 7);
  EXPECT_EQ(gold.GetGold(), before + 7) << "credited when the note starts flying";
  EXPECT_TRUE(note->bFlyEndDel);
  EXPECT_EQ(player->GetItemRenderDataCount(ConfigPB::Money), 1);
  world.RunSeconds(1.0);
  EXPECT_EQ(player->GetItemRenderDataCount(ConfigPB::Money), 0) << "the note vanishes on arrival";
  EXPECT_EQ(gold.GetGold(), before + 7) << "and is not credited twice";
  player->AddOverflowMoney(5);
  EXPECT_EQ(gold.GetGold(), before + 12);
}

// The player is already shown when the upgrade happens, so the cached table rows in Data() must be
// replaced at that moment. The new layout allows six per column, and the fifteenth item is
// refused.
TEST_F(PlayerEntityLogicTest, UpgradeReloadsCapacityAndLayout) {
  const ConfigPB::ItemStack* before = player->Data().ItemStackCfg;
  world.playerData().BuffDataMgr().UpgradeBuffLevel(0, ConfigPB::BuffEffectLeadingCapacity);
  EXPECT_EQ(player->Data().capacityBuffCfg->buffvalue(), playertest::kArea0UpgradedCapacity);
  EXPECT_NE(player->Data().ItemStackCfg, before);
  EXPECT_EQ(player->Data().ItemStackCfg->normax(), 6);
  for (int i = 0; i < 14; ++i) ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  EXPECT_FALSE(Offer(*player, ConfigPB::NorItem));
}

// A drop target that keeps what it is given.
class KeepingReceiver : public engine::Trackable, public game::IPlayerPutItemReceiver {
 public:
  explicit KeepingReceiver(ConfigPB::ItemType type) : m_type(type) {}
  // Records handed over belong to the receiver, so it returns them to the pool at the end.
  ~KeepingReceiver() override {
    for (AreaItemRenderData* r : taken) engine::ReferencePool::Release(r);
  }
  ConfigPB::ItemType PlayerPutItemType() const override { return m_type; }
  void PushPlayerItem(AreaItemRenderData* record) override { taken.push_back(record); }
  std::vector<AreaItemRenderData*> taken;

 private:
  ConfigPB::ItemType m_type;
};

TEST_F(PlayerEntityLogicTest, DropsOnlyWhileStandingFromTheSecondStep) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  ASSERT_TRUE(Offer(*player, ConfigPB::AdvItem));
  KeepingReceiver handler(ConfigPB::NorItem);
  const float step = 0.02f;
  player->RefreshMoveDir(engine::Vector2(1.0f, 0.0f), false);
  // These steps must not even run down the countdown. If they did, it would be negative by now and
  // the first standing step would drop an item, giving step 1 instead of 2.
  for (int i = 0; i < 10; ++i) player->PutItemStep(handler, step);
  EXPECT_TRUE(handler.taken.empty()) << "walking through drops nothing";
  player->StopMove(false);
  std::vector<int> dropSteps;
  // Six steps of 0.02 are enough for two drops. The countdown has to be below zero before a step
  // drops anything, and 0.05 is then added to what is left instead of replacing it, so the small
  // overshoot is not lost.
  for (int i = 1; i <= 6; ++i) {
    const size_t before = handler.taken.size();
    player->PutItemStep(handler, step);
    if (handler.taken.size() > before) dropSteps.push_back(i);
  }
  // Countdown 0 -> -0.02 (step 1), drop at step 2 (+0.05 -> 0.03), 0.01, -0.01, drop at step 5.
  EXPECT_EQ(dropSteps, (std::vector<int>{2, 5}));
  EXPECT_EQ(player->GetItemRenderDataCount(ConfigPB::NorItem), 1);
  EXPECT_EQ(player->GetItemRenderDataCount(ConfigPB::AdvItem), 1) << "only the handler's type";
}

// In the tutorial the flow is turned round: the transform is turned from outside and the next
// frame copies it into Data(). A yaw of 90 degrees gives direction (1, 0) and Rot.y of -pi/2, the
// same pairing as in normal walking.
TEST_F(PlayerEntityLogicTest, InGuideFacingFollowsTheTransform) {
  player->InGuide = true;
  player->transform()->SetEulerAngles(engine::Vector3(0.0f, 90.0f, 0.0f));
  world.RunFrames(1);
  EXPECT_NEAR(player->Data().CurrDir.x, 1.0f, 1e-4f);
  EXPECT_NEAR(player->Data().CurrDir.y, 0.0f, 1e-4f);
  EXPECT_NEAR(player->Data().Rot.y, -1.5707963f, 1e-4f);
}

// Records the transform it is told to attach to, so a test can see which place on the plate it
// got.
class Cup : public engine::Trackable, public game::IPlayerCoffeeCup {
 public:
  void SetTargetAttachTransForm(engine::Transform* t) override { attach = t; }
  void DeactivateCup() override {}
  engine::Transform* attach = nullptr;
};

// Accepts every cup and keeps them in order of serving, which shows which one was handed out
// first.
class Drinker : public engine::Trackable, public game::IPlayerCoffeeDrinker {
 public:
  bool NeedsCoffee() const override { return true; }
  void StopBelazy() override {}
  void DrinkCoffee(game::IPlayerCoffeeCup* cup) override { drunk.push_back(cup); }
  std::vector<game::IPlayerCoffeeCup*> drunk;
};

// Follows two cups from pick-up to serving. Cups take the plate's places from index 0 and leave
// from the last one taken. Plate and item stack share the space in front of the player: alone,
// either sits in the centre, while together they move apart to -0.4 and 0.4.
TEST_F(PlayerEntityLogicTest, CoffeeFillsPlatePlacesAndServesNewestFirst) {
  int got = 0;
  std::vector<game::IPlayerCoffeeDrinker*> servedTo;
  engine::EventPool& events = game::GameEntry::Event();
  events.Subscribe(game::PlayerEntityGetCoffeeEvent::EventId,
                   [&](void*, const engine::GameEventArgs&) { ++got; });
  events.Subscribe(
      game::PlayerEntityGiveCoffeeEvent::EventId, [&](void*, const engine::GameEventArgs& e) {
        // The cast relies on the subscription: handlers under this EventId receive this event
        // type.
        servedTo.push_back(
            static_cast<const game::PlayerEntityGiveCoffeeEvent&>(e).makerStaffEntityLogic);
      });
  game::PlayerEntityData& data = player->Data();
  // Sets the limit to two, so that the second cup fills the plate and CheckAddCoffee turns false.
  data.MaxCarryCoffeeCount = 2;
  Cup first, second;
  ASSERT_TRUE(player->CheckAddCoffee());
  player->AddCoffee(&first);
  EXPECT_NEAR(data.tsCoffeePlate->localPosition().x, 0.0f, 1e-6f) << "cups only: plate centred";
  player->AddCoffee(&second);
  EXPECT_FALSE(player->CheckAddCoffee());
  EXPECT_EQ(first.attach, data.arrCoffeeAttachTs[0]);
  EXPECT_EQ(second.attach, data.arrCoffeeAttachTs[1]);
  EXPECT_EQ(got, 2);
  // The first item arrives while cups are held, which is what pushes both anchors off centre.
  ASSERT_TRUE(Offer(*player, ConfigPB::NorItem));
  EXPECT_NEAR(data.tsItemRendererAttach->localPosition().x, 0.4f, 1e-6f) << "cups and items";
  EXPECT_NEAR(data.tsCoffeePlate->localPosition().x, -0.4f, 1e-6f);

  Drinker staff;
  player->GiveCoffee(&staff);
  player->GiveCoffee(&staff);
  player->GiveCoffee(&staff);  // none left: nothing happens
  // Newest first, and two entries for three calls: the call with an empty plate neither serves nor
  // raises an event.
  EXPECT_EQ(staff.drunk, (std::vector<game::IPlayerCoffeeCup*>{&second, &first}));
  EXPECT_EQ(servedTo, (std::vector<game::IPlayerCoffeeDrinker*>{&staff, &staff}));
  EXPECT_FALSE(player->CheckGiveCoffee());
  // With the last cup gone the plate is hidden, and the item still carried moves back to the
  // centre.
  EXPECT_FALSE(data.tsCoffeePlate->gameObject()->activeSelf());
  EXPECT_NEAR(data.tsItemRendererAttach->localPosition().x, 0.0f, 1e-6f) << "no cups: anchor back";
}

}  // namespace
