/*
 * Steps a holder's stack of items through hand-picked time steps and compares the records in the
 * stack with the poses held by the area's renderers. An item is a pooled record tied by
 * renderIndex to an entry in the renderer of its type, so creating, handing over and deleting have
 * to keep the two in step. Tests about sending call SettleDrawing first, update the stack and then
 * read bDirty. Expected places come from the anchor, the facing, the rotation and relativePos,
 * combined according to bFixedDir and bShake.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ItemRenderWorld.h"
#include "engine/framework/ReferencePool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"

namespace {

using game::AreaItemRenderData;
using game::EntityItemsRenderer;
using game::ItemPosRotInfo;
using State = AreaItemRenderData::State;
using V3 = engine::Vector3;

constexpr int kArea = 1;

void ExpectNear(const V3& actual, const V3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A holder's stack in area 1 of a three-area map, anchored on a scene object at (10, 1, -4).
class EntityItemsRendererTest : public ::testing::Test {
 protected:
  EntityItemsRendererTest() : stack(kArea) {
    anchor = scene.CreateGameObject("anchor");
    anchor->transform()->SetPosition(V3(10, 1, -4));
    // The stack keeps a pointer to the transform, so a test that moves the anchor later needs no
    // second assignment.
    stack.attachTransform = anchor->transform();
  }

  // An item created the way every producer does: pooled record, registered, InitData, pushed.
  AreaItemRenderData* Create(ConfigPB::ItemType type, const ItemPosRotInfo& start,
                             const ItemPosRotInfo& target, float flyAllTime,
                             State state = State::Flying) {
    auto* data = engine::ReferencePool::Acquire<AreaItemRenderData>();
    const int handle = world.mgr().AddItemRenderer(kArea, type, start);
    data->InitData(type, state, start, target, handle);
    data->flyAllTime = flyAllTime;
    // From here the stack owns the record. The returned pointer is good until the item is deleted,
    // which an update does by itself when a flight with bFlyEndDel ends.
    stack.PushItemRenderData(data);
    return data;
  }
  // Start and target are the same pose and the state is Fixed, so the 0.5 duration has no effect
  // unless a test sets the item flying.
  AreaItemRenderData* CreateResting(ConfigPB::ItemType type, const V3& pos) {
    return Create(type, ItemPosRotInfo(pos), ItemPosRotInfo(pos), 0.5f, State::Fixed);
  }
  game::AreaItemRenderer& renderer(ConfigPB::ItemType type) { return world.renderer(kArea, type); }
  // Fills the buffers of every renderer, so that bDirty afterwards tells whether the stack
  // sent anything since.
  void SettleDrawing() {
    // The bound has to cover the item types used by the tests, here and in AnyDirty; an item sent
    // for a type left out would go unnoticed.
    for (int t = 0; t < 3; ++t) renderer(static_cast<ConfigPB::ItemType>(t)).Update();
  }
  bool AnyDirty() {
    for (int t = 0; t < 3; ++t)
      if (renderer(static_cast<ConfigPB::ItemType>(t)).bDirty) return true;
    return false;
  }
  // The pool is shared by the whole process, so this count means something only as a difference
  // between two moments in a test.
  size_t RecordsInUse() const {
    return engine::ReferencePool::GetInfo<AreaItemRenderData>().usingCount;
  }

  // Members are destroyed in reverse order: the stack goes first and gives its items back while
  // the scene and the renderers still exist. Declaring world below stack would break that.
  itemtest::ItemRenderWorld world;
  engine::Scene scene;
  engine::GameObject* anchor = nullptr;
  EntityItemsRenderer stack;
};

TEST_F(EntityItemsRendererTest, EmptyStackSendsNothing) {
  stack.bFixedDir = false;  // even the mode that moves items every frame
  SettleDrawing();
  stack.UpdateItemRenderData(0.016f);
  EXPECT_FALSE(AnyDirty());
}

// No flag is set, so this relies on the fixed layout being the default. The first update is
// allowed to send the new items; the second, after settling, is not.
TEST_F(EntityItemsRendererTest, RestingItemsInFixedLayoutAreNotResent) {
  CreateResting(ConfigPB::NorItem, V3(1, 2, 3));
  CreateResting(ConfigPB::AdvItem, V3(4, 5, 6));
  stack.UpdateItemRenderData(0.016f);
  SettleDrawing();
  stack.UpdateItemRenderData(0.016f);
  EXPECT_FALSE(AnyDirty());
}

// A zero duration leaves no fraction of the flight to compute. The exact comparisons demand the
// target itself, rotation and scale included, in the record and in the drawing.
TEST_F(EntityItemsRendererTest, ZeroLengthFlightLandsOnTargetInTheDrawing) {
  ItemPosRotInfo target(V3(3, 4, 5), V3(0, 0.5f, 0));
  target.scale = 1.25f;
  AreaItemRenderData* data = Create(ConfigPB::NorItem, ItemPosRotInfo(V3(0.0f)), target, 0.0f);

  stack.UpdateItemRenderData(0.001f);

  EXPECT_EQ(data->state, State::Fixed);
  EXPECT_EQ(data->currPosRot, target);
  const ItemPosRotInfo* drawn = renderer(ConfigPB::NorItem).GetItemPosRotInfo(data->renderIndex);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(*drawn, target);
}

// Landing needs elapsed time strictly above the duration. 0.25 + 0.25 is exactly 0.5 in binary, so
// the item is at x = 8 but still Flying; the extra 1/128 s tips it over.
TEST_F(EntityItemsRendererTest, FlightAtExactlyItsDurationIsStillFlying) {
  AreaItemRenderData* data =
      Create(ConfigPB::NorItem, ItemPosRotInfo(V3(0.0f)), ItemPosRotInfo(V3(8, 0, 0)), 0.5f);
  stack.UpdateItemRenderData(0.25f);
  stack.UpdateItemRenderData(0.25f);
  EXPECT_EQ(data->state, State::Flying);
  EXPECT_FLOAT_EQ(data->currPosRot.pos.x, 8.0f);
  stack.UpdateItemRenderData(0.0078125f);
  EXPECT_EQ(data->state, State::Fixed);
}

TEST_F(EntityItemsRendererTest, TwoArrivalsToDeleteInOneFrameBothGoAndTheRestKeepOrder) {
  std::vector<AreaItemRenderData*> items;
  for (int i = 0; i < 5; ++i) items.push_back(CreateResting(ConfigPB::Money, V3(i, 0, 0)));
  // Removing by position in ascending order would go wrong here: once index 1 is gone, the item
  // from index 3 sits at index 2, and deleting index 3 would take items[4] instead.
  for (int i : {1, 3}) {
    items[i]->state = State::Flying;
    items[i]->flyAllTime = 0.0f;
    items[i]->bFlyEndDel = true;
  }
  // The handles are copied now because the update releases these two records to the pool, after
  // which their fields must not be read.
  const int handle1 = items[1]->renderIndex;
  const int handle3 = items[3]->renderIndex;
  const size_t inUse = RecordsInUse();

  stack.UpdateItemRenderData(0.016f);

  EXPECT_EQ(stack.GetItemRenderData(ConfigPB::Money),
            (EntityItemsRenderer::ItemList{items[0], items[2], items[4]}));
  EXPECT_EQ(renderer(ConfigPB::Money).ItemCount(), 3);
  EXPECT_EQ(renderer(ConfigPB::Money).GetItemPosRotInfo(handle1), nullptr);
  EXPECT_EQ(renderer(ConfigPB::Money).GetItemPosRotInfo(handle3), nullptr);
  EXPECT_EQ(RecordsInUse(), inUse - 2);
  EXPECT_TRUE(stack.stackWaitDelRenderIndex.empty());
}

// bFlyEndDel is not set here, so acquiring and initialising a record must leave it false, even if
// the pool hands out one that was used before.
TEST_F(EntityItemsRendererTest, ArrivalWithoutDeleteFlagStays) {
  AreaItemRenderData* data =
      Create(ConfigPB::Money, ItemPosRotInfo(V3(0.0f)), ItemPosRotInfo(V3(1, 1, 1)), 0.0f);
  stack.UpdateItemRenderData(0.016f);
  EXPECT_EQ(stack.GetItemRenderCount(ConfigPB::Money), 1);
  EXPECT_EQ(data->state, State::Fixed);
}

TEST_F(EntityItemsRendererTest, FollowingLayoutReaimsTheFlightEveryFrame) {
  stack.bFixedDir = false;
  stack.RefreshDirAndAngle(engine::Vector2(0, 1), V3(0, 0, 0));
  AreaItemRenderData* data =
      Create(ConfigPB::NorItem, ItemPosRotInfo(V3(0.0f)), ItemPosRotInfo(V3(0.0f)), 0.5f);
  // In the following layout x is the distance along the facing, y the height above the anchor and
  // z an angle added to the holder's yaw.
  data->relativePos = V3(2.0f, 0.5f, 0.1f);

  stack.UpdateItemRenderData(0.125f);
  // The holder turns and walks while the item is in the air.
  stack.RefreshDirAndAngle(engine::Vector2(1, 0), V3(0, -1.5f, 0));
  anchor->transform()->SetPosition(V3(20, 1, 6));
  // With the step before the turn this makes 0.625 s. At 0.5 s the item is still in the air, so
  // the last step lands it. The target given at creation was the origin, so ending near the anchor
  // shows the aim was renewed.
  for (int frame = 0; frame < 4; ++frame) stack.UpdateItemRenderData(0.125f);

  ASSERT_EQ(data->state, State::Fixed);
  // Its place now: 2 along the new facing (+x), 0.5 up, yaw -1.5 + 0.1.
  ExpectNear(data->currPosRot.pos, V3(22, 1.5f, 6));
  ExpectNear(data->currPosRot.rot, V3(0, -1.4f, 0));
}

struct LayoutCase {
  std::string name;
  bool bFixedDir;
  bool bShake;
  bool expectMoved;
  V3 expectedPos;
  V3 expectedRot;
};

// Lets a failing case print its name; without it the test library would dump the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
  return os << c.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RestingLayoutTest : public EntityItemsRendererTest,
                          public ::testing::WithParamInterface<LayoutCase> {};

// A resting item with relativePos (2, 3, 0.25) at (1, 1, 1) rot (0.1, 0.2, 0.3); the holder
// faces (0.6, 0.8) with rot (0.05, 1, 0.4); the anchor is at (10, 1, -4).
TEST_P(RestingLayoutTest, RestingItemTakesItsLayoutPlace) {
  const LayoutCase& c = GetParam();
  stack.bFixedDir = c.bFixedDir;
  stack.bShake = c.bShake;
  stack.RefreshDirAndAngle(engine::Vector2(0.6f, 0.8f), V3(0.05f, 1.0f, 0.4f));
  AreaItemRenderData* data =
      Create(ConfigPB::AdvItem, ItemPosRotInfo(V3(1, 1, 1), V3(0.1f, 0.2f, 0.3f)),
             ItemPosRotInfo(V3(1, 1, 1)), 0.5f, State::Fixed);
  data->relativePos = V3(2, 3, 0.25f);
  // Registering the item has already changed the drawing. Settling here makes bDirty below speak
  // for the one update alone.
  SettleDrawing();

  stack.UpdateItemRenderData(0.016f);

  ExpectNear(data->currPosRot.pos, c.expectedPos);
  ExpectNear(data->currPosRot.rot, c.expectedRot);
  EXPECT_EQ(renderer(ConfigPB::AdvItem).bDirty, c.expectMoved);
  // In the Fixed case nothing is sent, so this also shows that the pose registered at creation,
  // with its rotation, is still the one drawn.
  EXPECT_EQ(*renderer(ConfigPB::AdvItem).GetItemPosRotInfo(data->renderIndex), data->currPosRot);
}

// Column: 3 along a line leaning 0.4 rad from the vertical towards -x.
const float kColumnX = 10.0f - 3.0f * std::sin(0.4f);
// With sin 0.4 about 0.389 and cos 0.4 about 0.921, the column place is roughly (8.83, 3.76).
const float kColumnY = 1.0f + 3.0f * std::cos(0.4f);

INSTANTIATE_TEST_SUITE_P(
    Modes, RestingLayoutTest,
    ::testing::Values(
        LayoutCase{"Following", false, false, true, V3(11.2f, 4.0f, -2.4f), V3(0.05f, 1.25f, 0.4f)},
        LayoutCase{"FollowingIgnoresShake", false, true, true, V3(11.2f, 4.0f, -2.4f),
                   V3(0.05f, 1.25f, 0.4f)},
        LayoutCase{"Column", true, true, true, V3(kColumnX, kColumnY, -4.0f), V3(0.1f, 0.2f, 0.4f)},
        LayoutCase{"Fixed", true, false, false, V3(1, 1, 1), V3(0.1f, 0.2f, 0.3f)}),
    [](const auto& info) { return info.param.name; });

TEST_F(EntityItemsRendererTest, ColumnLayoutAimsFlightsAtTheLeaningColumn) {
  stack.bShake = true;
  // The facing is not of unit length and does not matter, since the column depends on the lean in
  // rotation z alone.
  stack.RefreshDirAndAngle(engine::Vector2(1, 1), V3(0, 0, 0.4f));
  AreaItemRenderData* data = Create(ConfigPB::NorItem, ItemPosRotInfo(V3(0.0f)),
                                    ItemPosRotInfo(V3(0.0f), V3(0.7f, 0.8f, 0)), 0.0f);
  data->relativePos = V3(0, 3, 0);
  stack.UpdateItemRenderData(0.016f);
  ExpectNear(data->currPosRot.pos, V3(kColumnX, kColumnY, -4.0f));
  ExpectNear(data->currPosRot.rot, V3(0.7f, 0.8f, 0.4f));
}

TEST_F(EntityItemsRendererTest, PopInGrowthSettlesAtExactlyOnePointNoughtNoughtOne) {
  ItemPosRotInfo start(V3(0.0f));
  start.scale = 0.1f;
  // The 100 s flight keeps the item in the air throughout, so the growth is seen apart from
  // landing.
  AreaItemRenderData* data = Create(ConfigPB::Money, start, ItemPosRotInfo(V3(0.0f)), 100.0f);
  const float dt = 1.0f / 60.0f;
  float elapsed = 0.0f;
  // Growth ends above 1, at 1.001, so passing 1 marks the end. The limit of one second stops the
  // loop if the scale gets stuck.
  while (data->currPosRot.scale <= 1.0f && elapsed < 1.0f) {
    stack.UpdateItemRenderData(dt);
    elapsed += dt;
  }
  // The end shows up at a frame boundary, hence a tolerance of one frame plus a little for the
  // rounding in the summed time.
  EXPECT_NEAR(elapsed, 0.3f, dt + 1e-4f);
  EXPECT_EQ(data->currPosRot.scale, 1.001f);
  stack.UpdateItemRenderData(dt);
  EXPECT_EQ(data->currPosRot.scale, 1.001f);
  EXPECT_EQ(renderer(ConfigPB::Money).GetItemPosRotInfo(data->renderIndex)->scale, 1.001f);
}

TEST_F(EntityItemsRendererTest, GrownItemAtRestStopsCostingBufferWrites) {
  ItemPosRotInfo start(V3(0.0f));
  start.scale = 0.1f;
  AreaItemRenderData* data = Create(ConfigPB::Money, start, ItemPosRotInfo(V3(2, 0, 0)), 0.0f);
  // 40 frames are about 0.67 s, more than twice the 0.3 s the pop-in takes, so flight and growth
  // are over before the drawing is settled.
  for (int frame = 0; frame < 40; ++frame) stack.UpdateItemRenderData(1.0f / 60.0f);
  ASSERT_EQ(data->state, State::Fixed);
  ASSERT_EQ(data->currPosRot.scale, 1.001f);
  SettleDrawing();
  stack.UpdateItemRenderData(1.0f / 60.0f);
  EXPECT_FALSE(AnyDirty());
}

TEST_F(EntityItemsRendererTest, PopTakesTopOrOldestAndKeepsTheDrawingHandle) {
  AreaItemRenderData* first = CreateResting(ConfigPB::NorItem, V3(1, 0, 0));
  AreaItemRenderData* second = CreateResting(ConfigPB::NorItem, V3(2, 0, 0));
  AreaItemRenderData* third = CreateResting(ConfigPB::NorItem, V3(3, 0, 0));

  // False takes the oldest item from the front and true the newest from the back, which leaves the
  // second one in the list.
  EXPECT_EQ(stack.PopItemRenderData(ConfigPB::NorItem, false), first);
  EXPECT_EQ(stack.PopItemRenderData(ConfigPB::NorItem, true), third);
  EXPECT_EQ(stack.GetItemRenderData(ConfigPB::NorItem), EntityItemsRenderer::ItemList{second});
  EXPECT_EQ(renderer(ConfigPB::NorItem).ItemCount(), 3);  // popped items are handed on, not gone
  EXPECT_NE(renderer(ConfigPB::NorItem).GetItemPosRotInfo(first->renderIndex), nullptr);

  // Handing over: the receiver pushes and flies it from where it is.
  EntityItemsRenderer receiver(kArea);
  receiver.PushItemRenderData(first);
  // The item was at rest; a new target sets it flying again, and with a zero duration the next
  // update lands it.
  first->RefreshTarget(ItemPosRotInfo(V3(9, 9, 9)));
  first->flyAllTime = 0.0f;
  receiver.UpdateItemRenderData(0.016f);
  EXPECT_EQ(renderer(ConfigPB::NorItem).GetItemPosRotInfo(first->renderIndex)->pos, V3(9, 9, 9));
  // The popped top item is nobody's now: destroy it as a consumer would.
  world.mgr().DelItemRenderer(kArea, ConfigPB::NorItem, third->renderIndex);
  // The record goes back last because its renderIndex was needed to delete the drawing. The first
  // item needs no such step: the receiver owns it and gives it back when it is destroyed.
  engine::ReferencePool::Release(third);
}

TEST_F(EntityItemsRendererTest, PopFromEmptyListIsRefusedWithoutCrashing) {
  EXPECT_EQ(stack.PopItemRenderData(ConfigPB::AdvItem, true), nullptr);
  stack.DelItemRenderData(ConfigPB::AdvItem, false);
  EXPECT_EQ(stack.GetItemRenderCount(ConfigPB::AdvItem), 0);
  // 5 lies outside the three item types, so the type must be checked before it is used to pick a
  // list.
  EXPECT_EQ(stack.PopItemRenderData(static_cast<ConfigPB::ItemType>(5), true), nullptr);
}

TEST_F(EntityItemsRendererTest, DeletingReleasesHandlesAndRecords) {
  const size_t before = RecordsInUse();
  for (int i = 0; i < 3; ++i) CreateResting(ConfigPB::NorItem, V3(i, 0, 0));
  for (int i = 0; i < 2; ++i) CreateResting(ConfigPB::AdvItem, V3(i, 1, 0));
  CreateResting(ConfigPB::Money, V3(0, 2, 0));

  stack.DelItemRenderData(ConfigPB::NorItem, true);
  EXPECT_EQ(stack.GetItemRenderCount(ConfigPB::NorItem), 2);
  EXPECT_EQ(renderer(ConfigPB::NorItem).ItemCount(), 2);

  stack.DelItemTypeAllRenderData(ConfigPB::AdvItem);
  EXPECT_EQ(stack.GetItemRenderCount(ConfigPB::AdvItem), 0);
  EXPECT_EQ(renderer(ConfigPB::AdvItem).ItemCount(), 0);

  // Two NorItem and one Money are left at this point and AdvItem is already empty, so clearing has
  // to cope with empty and filled lists alike.
  stack.ClearItemTypeStackRenderData();
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(stack.GetItemRenderCount(static_cast<ConfigPB::ItemType>(t)), 0);
    EXPECT_EQ(renderer(static_cast<ConfigPB::ItemType>(t)).ItemCount(), 0);
  }
  EXPECT_EQ(RecordsInUse(), before);
}

TEST_F(EntityItemsRendererTest, DestroyedStackGivesItsItemsBack) {
  const size_t before = RecordsInUse();
  {
    // The inner scope ends the holder's life while the renderers are still there to be checked for
    // the returned handle.
    EntityItemsRenderer holder(kArea);
    auto* data = engine::ReferencePool::Acquire<AreaItemRenderData>();
    data->InitData(ConfigPB::AdvItem, State::Fixed, ItemPosRotInfo(V3(0.0f)),
                   ItemPosRotInfo(V3(0.0f)),
                   world.mgr().AddItemRenderer(kArea, ConfigPB::AdvItem, ItemPosRotInfo(V3(0.0f))));
    holder.PushItemRenderData(data);
  }
  EXPECT_EQ(RecordsInUse(), before);
  EXPECT_EQ(renderer(ConfigPB::AdvItem).ItemCount(), 0);
}

TEST_F(EntityItemsRendererTest, HeightOffsetRaisesFollowingItemsOnTheNextUpdate) {
  stack.bFixedDir = false;
  stack.RefreshDirAndAngle(engine::Vector2(1, 0), V3(0.0f));
  AreaItemRenderData* a = CreateResting(ConfigPB::NorItem, V3(0.0f));
  AreaItemRenderData* b = CreateResting(ConfigPB::NorItem, V3(0.0f));
  a->relativePos = V3(1, 0.5f, 0);
  b->relativePos = V3(1, 0.75f, 0);
  AreaItemRenderData* other = CreateResting(ConfigPB::AdvItem, V3(0.0f));
  other->relativePos = V3(1, 0.5f, 0);
  stack.UpdateItemRenderData(0.016f);
  SettleDrawing();

  stack.AddTypeRelativePosYOffset(ConfigPB::NorItem, 0.25f);
  EXPECT_TRUE(renderer(ConfigPB::NorItem).bDirty);  // re-sent at once
  EXPECT_FALSE(renderer(ConfigPB::AdvItem).bDirty);
  // The offset changes relativePos, while currPosRot keeps 1 + 0.5 = 1.5 until an update places
  // the item again. After it a is at 1 + 0.5 + 0.25 = 1.75 and b at 1 + 0.75 + 0.25 = 2.
  EXPECT_FLOAT_EQ(a->currPosRot.pos.y, 1.5f);  // moves with the next update
  stack.UpdateItemRenderData(0.016f);
  EXPECT_FLOAT_EQ(a->currPosRot.pos.y, 1.75f);
  EXPECT_FLOAT_EQ(b->currPosRot.pos.y, 2.0f);
  EXPECT_FLOAT_EQ(other->currPosRot.pos.y, 1.5f);
}

}  // namespace
