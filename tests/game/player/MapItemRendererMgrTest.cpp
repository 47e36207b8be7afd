/*
 * Checks how map items get from the manager's add, refresh and delete calls into instance buffers
 * and on to draw calls. The fixture supplies a nine-slot ItemRenderWorld and a view query backed
 * by `inView`. A change marks a renderer dirty, its Update fills the buffers, and the manager's
 * late update does this for the renderers listed as in view. The tests therefore change items,
 * render a frame or call Update, and then read the null backend's buffers and draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ItemRenderWorld.h"
#include "engine/framework/ReferencePool.h"
#include "game/player/ItemInstanceAssets.h"
#include "game/player/PlayerEntityViewAreaRefreshEvent.h"

namespace {

using game::AreaItemRenderer;
using game::ItemPosRotInfo;
using V3 = engine::Vector3;

ItemPosRotInfo Pose(float x, float y = 0.0f, float z = 0.0f, float scale = 1.0f) {
  ItemPosRotInfo pose(V3(x, y, z));
  pose.scale = scale;
  return pose;
}

// The poses a renderer's buffers hold, as (x, y, z, scale) tuples in any order.
std::multiset<std::tuple<float, float, float, float>> Uploaded(itemtest::ItemRenderWorld& world,
                                                               const AreaItemRenderer& r) {
  const auto positions = world.backend().Vector3Data(r.instanceBuffers().positions);
  const auto scales = world.backend().FloatData(r.instanceBuffers().scales);
  // The second draw argument is the instance count. Entries past it are not part of the draw, so
  // they are left out of the comparison. A multiset fits because removals may reorder the buffers
  // and two items may share a pose.
  const uint32_t count = r.args()[1];
  std::multiset<std::tuple<float, float, float, float>> out;
  for (uint32_t i = 0; i < count; ++i)
    out.emplace(positions[i].x, positions[i].y, positions[i].z, scales[i]);
  return out;
}

class MapItemRendererMgrTest : public ::testing::Test {
 protected:
  // FireNow runs the handlers before it returns, so a test can look at the manager's list right
  // after this call.
  void RaiseViewChange(int areaIndex) {
    auto* e = game::PlayerEntityViewAreaRefreshEvent::Create();
    e->areaIndex = areaIndex;
    world.events().FireNow(this, e);
  }
  // Only stores the view and the query. The manager's list changes when an event is raised, so
  // call RaiseViewChange afterwards. Areas past the end of the vector count as out of view.
  void SetView(std::vector<bool> view) {
    inView = std::move(view);
    world.mgr().SetViewAreaQuery(
        [this](int area) { return area < static_cast<int>(inView.size()) && inView[area]; });
  }

  itemtest::ItemRenderWorld world{3};
  std::vector<bool> inView;
};

// No view query is set and no event raised here, so this is the state right after Init: the nine
// renderers are drawn in slot order, with mesh and material taken from the same slot.
TEST_F(MapItemRendererMgrTest, InitCreatesThreeRenderersPerAreaAndDrawsThemAll) {
  EXPECT_EQ(game::MapItemRendererMgr::Instance(), &world.mgr());
  EXPECT_EQ(world.mgr().AreaCount(), 3);
  ASSERT_EQ(world.mgr().areaItemRenderers.size(), 9u);
  for (int slot = 0; slot < 9; ++slot) {
    EXPECT_EQ(world.mgr().areaItemRenderers[slot]->instanceMesh(), world.mesh(slot));
    EXPECT_EQ(world.mgr().areaItemRenderers[slot]->instanceMaterial(),
              game::ItemInstanceAssets::areaInstanceMaterial[slot]);
  }
  world.RenderFrame();
  EXPECT_EQ(world.DrawnSlots(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// `view` has one flag per area and `drawn` lists the expected slots, three for an area in view:
// area 1 gives 3, 4 and 5. `name` becomes the test's suffix, so it may hold only letters, digits
// and underscores.
struct ViewCase {
  std::string name;
  std::vector<bool> view;
  std::vector<int> drawn;
};

// Lets the test framework print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const ViewCase& c) {
  return os << c.name;
}

class ViewAreaTest : public MapItemRendererMgrTest,
                     public ::testing::WithParamInterface<ViewCase> {};

// The event names area 1 in every case, yet the expected slots follow the query, as in Area0 with
// slots 0 to 2. The area in the event is thus no filter. The list is checked before the frame and
// the draws after it, which tells a wrong selection from a wrong draw.
TEST_P(ViewAreaTest, ViewEventSelectsTheRenderersOfTheAreasInView) {
  SetView(GetParam().view);
  RaiseViewChange(1);
  std::vector<int> listed;
  for (AreaItemRenderer* r : world.mgr().listViewAreaItemRenderer) {
    for (int slot = 0; slot < 9; ++slot)
      if (world.mgr().areaItemRenderers[slot].get() == r) listed.push_back(slot);
  }
  EXPECT_EQ(listed, GetParam().drawn);
  world.RenderFrame();
  EXPECT_EQ(world.DrawnSlots(), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewAreaTest,
    ::testing::Values(ViewCase{"OnlyArea1", {false, true, false}, {3, 4, 5}},
                      ViewCase{"BorderOf1And2", {false, true, true}, {3, 4, 5, 6, 7, 8}},
                      ViewCase{"Area0", {true, false, false}, {0, 1, 2}},
                      ViewCase{"Nothing", {false, false, false}, {}},
                      // A view longer than the item table names no renderer of its own.
                      ViewCase{"ViewBeyondTable", {false, false, true, true}, {6, 7, 8}}),
    [](const auto& info) { return info.param.name; });

// Slot 7 (area 2, type 1) is out of view while two items are added and the first is moved from x =
// 1 to x = 5. The changes must wait behind bDirty, and the first frame with area 2 in view must
// upload the final poses, 2 and 5.
TEST_F(MapItemRendererMgrTest, RendererOutOfViewKeepsChangesAndIsRefilledWhenSeenAgain) {
  SetView({true, false, false});
  RaiseViewChange(0);
  AreaItemRenderer& hidden = world.renderer(2, 1);
  const int a = world.mgr().AddItemRenderer(2, 1, Pose(1));
  world.mgr().AddItemRenderer(2, 1, Pose(2));
  world.mgr().RefreshItemRenderer(2, 1, a, Pose(5));
  world.RenderFrame();
  EXPECT_EQ(hidden.ItemCount(), 2);
  EXPECT_TRUE(hidden.bDirty);  // not drawn, so not filled

  SetView({false, false, true});
  RaiseViewChange(2);
  world.RenderFrame();
  EXPECT_EQ(Uploaded(world, hidden),
            (std::multiset<std::tuple<float, float, float, float>>{{2, 0, 0, 1}, {5, 0, 0, 1}}));
}

// Handles count up from 1 and a freed one is not given out again: after removing 1, the next is 3.
// A stale handle therefore finds nothing instead of another item's pose.
TEST_F(MapItemRendererMgrTest, HandlesAreFreshAfterRemovalAndRemovedOnesStayInvalid) {
  AreaItemRenderer& r = world.renderer(0, 0);
  const int first = r.AddItemRender(Pose(1));
  const int second = r.AddItemRender(Pose(2));
  r.DelItemRender(first);
  const int third = r.AddItemRender(Pose(3));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(third, 3);
  EXPECT_EQ(r.GetItemPosRotInfo(first), nullptr);
  EXPECT_EQ(r.GetItemPosRotInfo(second)->pos.x, 2.0f);
  EXPECT_EQ(r.GetItemPosRotInfo(third)->pos.x, 3.0f);
  r.DelItemRender(first);  // an absent handle is ignored
  EXPECT_EQ(r.ItemCount(), 2);
}

// Refresh doubles as an insert under the caller's own handle. The counter behind AddItemRender
// stays at 0, so the next handle it gives out would still be 1.
TEST_F(MapItemRendererMgrTest, RefreshOfUnknownHandleAddsItUnderThatHandle) {
  AreaItemRenderer& r = world.renderer(1, 2);
  r.RefreshItemRender(40, Pose(4));
  EXPECT_EQ(r.ItemCount(), 1);
  EXPECT_EQ(r.GetItemPosRotInfo(40)->pos.x, 4.0f);
  EXPECT_EQ(r.itemIndex, 0);  // handing out handles is not affected
}

// The first frame uploads one instance, so the zero in the second must come from a refill after
// the removal. The draw is still issued, with the mesh's 6 indices, and the bounds keep their
// fixed size of 256.
TEST_F(MapItemRendererMgrTest, EmptyRendererDrawsWithInstanceCountZero) {
  AreaItemRenderer& r = world.renderer(0, 2);
  const int h = r.AddItemRender(Pose(1));
  world.RenderFrame();
  r.DelItemRender(h);
  world.RenderFrame();
  const auto& draws = world.backend().instancedDraws();
  auto draw = std::find_if(draws.begin(), draws.end(),
                           [&](const auto& d) { return d.mesh == world.mesh(2); });
  ASSERT_NE(draw, draws.end());
  EXPECT_EQ(draw->args.instanceCount, 0u);
  EXPECT_EQ(draw->args.indexCount, 6u);
  EXPECT_EQ(draw->bounds.size(), V3(256.0f));
}

TEST_F(MapItemRendererMgrTest, BuffersHoldExactlyTheLivePosesAfterRemovals) {
  AreaItemRenderer& r = world.renderer(1, 0);
  std::vector<int> handles;
  for (int i = 0; i < 10; ++i) handles.push_back(r.AddItemRender(Pose(float(i), 0, 0, 0.5f)));
  // Removes the first, the last and two neighbouring middle items, so whatever fills the holes is
  // exercised at both ends. Six of ten remain.
  for (int i : {0, 4, 9, 5}) r.DelItemRender(handles[i]);
  // Moves the eighth item after the removals, when its place in the buffers may have changed. The
  // handle must still lead to it.
  r.RefreshItemRender(handles[7], Pose(70, 1, 2, 2.0f));
  // Fills the buffers directly, without the manager or a frame.
  r.Update();
  EXPECT_EQ(r.args()[1], 6u);
  EXPECT_EQ(Uploaded(world, r), (std::multiset<std::tuple<float, float, float, float>>{
                                    {1, 0, 0, 0.5f},
                                    {2, 0, 0, 0.5f},
                                    {3, 0, 0, 0.5f},
                                    {6, 0, 0, 0.5f},
                                    {70, 1, 2, 2.0f},
                                    {8, 0, 0, 0.5f}}));
  EXPECT_FALSE(r.bDirty);
}

// Nothing is removed, so the two entries can be read back in the order they were added.
// ItemRotation then shows what the stored angles mean on the CPU side.
TEST_F(MapItemRendererMgrTest, RotationsFollowTheEngineEulerOrderInRadians) {
  AreaItemRenderer& r = world.renderer(0, 1);
  r.AddItemRender(ItemPosRotInfo(V3(0.0f), V3(0, 1.5707964f, 0)));
  r.AddItemRender(ItemPosRotInfo(V3(0.0f), V3(0, 0, 0.5f)));
  r.Update();
  // The buffer holds the angles as given; the item shader turns them in the holders' order.
  const auto angles = world.backend().Vector3Data(r.instanceBuffers().rotations);
  EXPECT_EQ(angles[0], V3(0, 1.5707964f, 0));
  EXPECT_EQ(angles[1], V3(0, 0, 0.5f));
  // A quarter-turn yaw carries forward (+z) onto +x.
  const V3 forward = game::ItemRotation(angles[0]) * V3(0, 0, 1);
  EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
  EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
  // A positive z angle leans up towards -x, like the leaning item column.
  const V3 up = game::ItemRotation(angles[1]) * V3(0, 1, 0);
  EXPECT_NEAR(up.x, -std::sin(0.5f), 1e-5f);
  EXPECT_NEAR(up.y, std::cos(0.5f), 1e-5f);
}

TEST_F(MapItemRendererMgrTest, FullRendererDrawsAll8192AndRefusesMore) {
  AreaItemRenderer& r = world.renderer(2, 0);
  // x numbers the item and y is derived from it, so a buffer entry that mixed two items would
  // show. Small whole numbers like these are exact in a float.
  for (int i = 0; i < 8192; ++i) r.AddItemRender(Pose(float(i), float(i % 7)));
  const int extra = r.AddItemRender(Pose(-1));
  EXPECT_EQ(r.ItemCount(), 8192);
  EXPECT_EQ(r.GetItemPosRotInfo(extra), nullptr);
  world.RenderFrame();

  const auto positions = world.backend().Vector3Data(r.instanceBuffers().positions);
  ASSERT_EQ(positions.size(), 8192u);
  // Ticking off each x proves that every item is there once: 8192 entries with no number missing
  // leave no room for duplicates.
  std::vector<bool> seen(8192, false);
  for (const V3& p : positions) {
    const int i = static_cast<int>(p.x);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 8192);
    EXPECT_FLOAT_EQ(p.y, float(i % 7));
    seen[i] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 8192);
  const auto& draws = world.backend().instancedDraws();
  auto draw = std::find_if(draws.begin(), draws.end(),
                           [&](const auto& d) { return d.mesh == world.mesh(6); });
  ASSERT_NE(draw, draws.end());
  EXPECT_EQ(draw->args.instanceCount, 8192u);

  // Room again after a removal.
  r.DelItemRender(5);
  const int again = r.AddItemRender(Pose(9000));
  EXPECT_NE(r.GetItemPosRotInfo(again), nullptr);
  EXPECT_EQ(r.ItemCount(), 8192);
}

// Areas and types both run from 0 to 2 here. They must be checked separately: area 0 with type 3
// would otherwise compute slot 3, which belongs to area 1. The returned 0 cannot be mistaken for
// an item because handles start at 1.
TEST_F(MapItemRendererMgrTest, OutOfRangeAreaOrTypeIsRefused) {
  EXPECT_EQ(world.mgr().AddItemRenderer(3, 0, Pose(1)), 0);
  EXPECT_EQ(world.mgr().AddItemRenderer(0, 3, Pose(1)), 0);
  EXPECT_EQ(world.mgr().AddItemRenderer(-1, 0, Pose(1)), 0);
  world.mgr().RefreshItemRenderer(5, 1, 1, Pose(1));
  world.mgr().DelItemRenderer(0, -1, 1);
  for (const auto& r : world.mgr().areaItemRenderers) EXPECT_EQ(r->ItemCount(), 0);
}

TEST_F(MapItemRendererMgrTest, SlotWithoutMeshKeepsItsItemsButDrawsNothing) {
  // The manager is stopped and started again around the change so that Init sees the missing mesh.
  // Slot 4 is area 1, type 1.
  world.mgr().UnInit();
  game::ItemInstanceAssets::areaInstanceMesh[4] = nullptr;
  world.mgr().Init(world.backend());
  const int h = world.mgr().AddItemRenderer(1, 1, Pose(3));
  world.RenderFrame();
  EXPECT_NE(world.renderer(1, 1).GetItemPosRotInfo(h), nullptr);
  const std::vector<int> drawn = world.DrawnSlots();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 4), 0);
  EXPECT_EQ(drawn.size(), 8u);
}

// Nine renderers hold four buffers each, 36 in total, and UnInit must bring that to zero. The
// world's destructor calls UnInit once more afterwards, so a repeated call has to be harmless.
TEST_F(MapItemRendererMgrTest, UnInitStopsListeningAndReleasesTheBuffers) {
  EXPECT_EQ(world.backend().liveBufferCount(), 9u * 4u);
  world.mgr().UnInit();
  EXPECT_EQ(game::MapItemRendererMgr::Instance(), nullptr);
  EXPECT_EQ(world.backend().liveBufferCount(), 0u);
  EXPECT_EQ(world.events().Count(game::PlayerEntityViewAreaRefreshEvent::EventId), 0u);
  RaiseViewChange(1);  // heard by no one
  EXPECT_TRUE(world.mgr().listViewAreaItemRenderer.empty());
}

}  // namespace
