#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "ItemRenderWorld.h"
#include "engine/framework/ReferencePool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"

namespace {

using game::AreaItemRenderData;
using game::AreaItemRenderer;
using game::EntityItemsRenderer;
using game::ItemPosRotInfo;
using State = AreaItemRenderData::State;
using V2 = engine::Vector2;
using V3 = engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kTypes = EntityItemsRenderer::kItemTypeCount;

template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::string Describe(const ItemPosRotInfo* p) {
  if (!p) return "absent";
  return "pos (" + std::to_string(p->pos.x) + ", " + std::to_string(p->pos.y) + ", " +
         std::to_string(p->pos.z) + ") rot (" + std::to_string(p->rot.x) + ", " +
         std::to_string(p->rot.y) + ", " + std::to_string(p->rot.z) + ") scale " +
         std::to_string(p->scale);
}

struct LayoutCase {
  std::string name;
  bool bFixedDir;
  bool bShake;
  // Resting items take a new place when the holder walks and turns.
  bool movesWithHolder;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
  return os << c.name;
}

// One holder's stack and the scene object it is anchored on.
struct Holder {
  Holder(engine::Scene& scene, int area, const char* name) : stack(area) {
    anchor = scene.CreateGameObject(name);
    stack.attachTransform = anchor->transform();
  }
  engine::GameObject* anchor;
  EntityItemsRenderer stack;
};

// Two holders driven through the same frames: `game` in area 0 the way the game drives a stack,
// `full` in area 1 told before every step that all its records may have changed, which makes it
// place and send every item every step (the plain full recompute). After every step both must
// hold the same records, their drawings the same poses, and a render frame must upload the same
// buffers, whatever the holder did: stand, walk, turn, take, give, raise, relayout.
class EntityItemsRendererReplayTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  EntityItemsRendererReplayTest() : game(scene, 0, "game"), full(scene, 1, "full") {
    for (Holder* h : {&game, &full}) {
      h->stack.bFixedDir = GetParam().bFixedDir;
      h->stack.bShake = GetParam().bShake;
    }
    MoveTo(V3(10, 1, -4));
    Face(V2(0.6f, 0.8f), V3(0.0f, 0.3f, 0.1f));
  }

  void MoveTo(const V3& p) {
    for (Holder* h : {&game, &full}) h->anchor->transform()->SetPosition(p);
  }
  void Face(const V2& facing, const V3& rotation) {
    for (Holder* h : {&game, &full}) h->stack.RefreshDirAndAngle(facing, rotation);
  }
  // A new item as the producers make one: registered, InitData, pushed, then set up.
  void Create(ConfigPB::ItemType type, const ItemPosRotInfo& start, const ItemPosRotInfo& target,
              float flyAllTime, State state, const V3& rel, bool vanish = false) {
    for (Holder* h : {&game, &full}) {
      auto* data = engine::ReferencePool::Acquire<AreaItemRenderData>();
      const int handle = world.mgr().AddItemRenderer(h->stack.areaIndex, type, start);
      data->InitData(type, state, start, target, handle);
      h->stack.PushItemRenderData(data);
      data->flyAllTime = flyAllTime;
      data->relativePos = rel;
      data->bFlyEndDel = vanish;
    }
  }
  // Takes the top item off and pushes it back flying towards `target`, as a hand-over does.
  void FlyTopAgain(ConfigPB::ItemType type, const ItemPosRotInfo& target, bool vanish) {
    for (Holder* h : {&game, &full}) {
      AreaItemRenderData* data = h->stack.PopItemRenderData(type, true);
      ASSERT_NE(data, nullptr);
      h->stack.PushItemRenderData(data);
      data->RefreshTarget(target);
      data->flyAllTime = 0.1f;
      data->bFlyEndDel = vanish;
    }
  }
  void Step() {
    for (int t = 0; t < kTypes; ++t)
      full.stack.GetItemRenderData(static_cast<ConfigPB::ItemType>(t));
    game.stack.UpdateItemRenderData(kDt);
    full.stack.UpdateItemRenderData(kDt);
    world.RenderFrame();
  }

  void ExpectSame(int frame) {
    for (int t = 0; t < kTypes; ++t) {
      const auto type = static_cast<ConfigPB::ItemType>(t);
      const auto& a = std::as_const(game.stack).GetItemRenderData(type);
      const auto& b = std::as_const(full.stack).GetItemRenderData(type);
      ASSERT_EQ(a.size(), b.size()) << "frame " << frame << " type " << t;
      const AreaItemRenderer& ra = world.renderer(0, t);
      const AreaItemRenderer& rb = world.renderer(1, t);
      for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(SameBytes(a[i]->currPosRot, b[i]->currPosRot))
            << "frame " << frame << " type " << t << " item " << i << ": "
            << Describe(&a[i]->currPosRot) << " against " << Describe(&b[i]->currPosRot);
        const ItemPosRotInfo* pa = ra.GetItemPosRotInfo(a[i]->renderIndex);
        const ItemPosRotInfo* pb = rb.GetItemPosRotInfo(b[i]->renderIndex);
        ASSERT_EQ(pa == nullptr, pb == nullptr) << "frame " << frame << " type " << t;
        if (pa) {
          ASSERT_TRUE(SameBytes(*pa, *pb))
              << "frame " << frame << " type " << t << " item " << i << ": drawn " << Describe(pa)
              << " against " << Describe(pb);
        }
      }
      ExpectSameUpload(frame, ra, rb);
    }
  }

  void ExpectSameUpload(int frame, const AreaItemRenderer& ra, const AreaItemRenderer& rb) {
    ASSERT_EQ(ra.args()[1], rb.args()[1]) << "frame " << frame << " " << ra.label();
    const uint32_t count = ra.args()[1];
    const auto& backend = world.backend();
    const auto pa = backend.Vector3Data(ra.instanceBuffers().positions);
    const auto pb = backend.Vector3Data(rb.instanceBuffers().positions);
    const auto ra3 = backend.Vector3Data(ra.instanceBuffers().rotations);
    const auto rb3 = backend.Vector3Data(rb.instanceBuffers().rotations);
    const auto sa = backend.FloatData(ra.instanceBuffers().scales);
    const auto sb = backend.FloatData(rb.instanceBuffers().scales);
    ASSERT_GE(pa.size(), count);
    ASSERT_GE(pb.size(), count);
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_TRUE(SameBytes(pa[i], pb[i]) && SameBytes(ra3[i], rb3[i]) && SameBytes(sa[i], sb[i]))
          << "frame " << frame << " " << ra.label() << " instance " << i;
    }
  }

  itemtest::ItemRenderWorld world{2};
  engine::Scene scene;
  Holder game;
  Holder full;
};

TEST_P(EntityItemsRendererReplayTest, PosesMatchAFullRecomputeEveryFrame) {
  const ItemPosRotInfo origin(V3(0.0f));
  ItemPosRotInfo small(V3(3, 0, 1));
  small.scale = 0.1f;
  int renderedFrames = 0;
  for (int frame = 0; frame < 200; ++frame) {
    switch (frame) {
      case 0:
        for (int i = 0; i < 4; ++i) {
          Create(ConfigPB::NorItem, ItemPosRotInfo(V3(i, 0, 0)), origin, 0.1f + 0.05f * i,
                 State::Flying, V3(0.5f, 0.25f * i, 0.1f * i));
        }
        for (int i = 0; i < 3; ++i) {
          Create(ConfigPB::Money, small, ItemPosRotInfo(V3(3, 0.1f * i, 1)), 0.0f, State::Fixed,
                 V3(1.0f, 0.1f * i, 0.0f));
        }
        Create(ConfigPB::AdvItem, ItemPosRotInfo(V3(5, 0, 5)), origin, 0.0f, State::Fixed,
               V3(0.0f, 0.5f, 0.2f));
        Create(ConfigPB::AdvItem, origin, ItemPosRotInfo(V3(6, 1, 6)), 0.3f, State::Flying,
               V3(0.0f, 1.0f, -0.2f));
        break;
      case 45:
        Create(ConfigPB::NorItem, ItemPosRotInfo(V3(-2, 0, 0)), origin, 0.2f, State::Flying,
               V3(0.5f, 1.0f, 0.0f));
        break;
      case 65:
        for (Holder* h : {&game, &full})
          h->stack.AddTypeRelativePosYOffset(ConfigPB::NorItem, -0.25f);
        break;
      case 70:
        for (Holder* h : {&game, &full}) h->stack.DelItemRenderData(ConfigPB::NorItem, false);
        break;
      case 75:
        for (Holder* h : {&game, &full})
          h->stack.GetItemRenderData(ConfigPB::AdvItem).front()->relativePos.y += 0.75f;
        break;
      case 80:
        FlyTopAgain(ConfigPB::NorItem, ItemPosRotInfo(V3(1, 2, 3)), false);
        break;
      case 85:
        FlyTopAgain(ConfigPB::AdvItem, ItemPosRotInfo(V3(0, 4, 0)), true);
        break;
      // Changes of one input at a time while standing; the zeros of the other sign leave the
      // numbers equal but not the bytes of the poses made from them.
      case 88:
        Face(V2(0.6f, 0.8f), V3(0.0f, 0.3f, 0.1f));
        MoveTo(V3(12, 1, 0.0f));
        break;
      case 90:
        Face(V2(0.6f, 0.8f), V3(-0.0f, 0.3f, 0.1f));
        break;
      case 92:
        MoveTo(V3(12, 1, -0.0f));
        break;
      case 94:
        Face(V2(0.6f, 0.8f), V3(-0.0f, 0.5f, 0.1f));  // the rotation alone
        break;
      case 96:
        Face(V2(0.8f, 0.6f), V3(-0.0f, 0.5f, 0.1f));  // the facing alone
        break;
      case 98:
        Face(V2(0.8f, 0.6f), V3(-0.0f, 0.5f, 0.3f));  // the lean alone
        break;
      case 100:
        MoveTo(V3(12, 1.5f, -0.0f));  // the anchor alone
        break;
      case 110:
        for (Holder* h : {&game, &full}) h->stack.bShake = !h->stack.bShake;
        break;
      case 130:
        // The drawing is made again (a reload): whatever is re-sent lands in the new one.
        world.mgr().UnInit();
        world.mgr().Init(world.backend());
        break;
      case 150:
        for (Holder* h : {&game, &full}) h->stack.bFixedDir = !h->stack.bFixedDir;
        break;
      default:
        break;
    }
    // Walk and turn between frames 30 and 60 and between 160 and 175; stand still otherwise.
    if ((frame >= 30 && frame < 60) || (frame >= 160 && frame < 175)) {
      MoveTo(V3(10.0f + 0.05f * frame, 1.0f, -4.0f + 0.02f * frame));
      const float yaw = 0.02f * frame;
      Face(V2(std::sin(yaw), std::cos(yaw)), V3(0.0f, -yaw, 0.1f + 0.01f * frame));
    }
    Step();
    ExpectSame(frame);
    if (HasFatalFailure()) return;
    ++renderedFrames;
  }
  EXPECT_EQ(renderedFrames, 200);
}

// Once everything rests, a holder standing still sends nothing, so its drawing is not filled
// again; walking and turning re-send the resting items of the layouts that follow the holder.
TEST_P(EntityItemsRendererReplayTest, RestingItemsAreSentOnlyWhenTheirPlaceChanges) {
  ItemPosRotInfo small(V3(3, 0, 1));
  small.scale = 0.1f;
  for (int i = 0; i < 3; ++i) {
    Create(ConfigPB::NorItem, ItemPosRotInfo(V3(i, 0, 0)), ItemPosRotInfo(V3(0.0f)), 0.1f,
           State::Flying, V3(0.5f, 0.25f * i, 0.1f));
    Create(ConfigPB::Money, small, ItemPosRotInfo(V3(3, 0.1f * i, 1)), 0.0f, State::Fixed,
           V3(1.0f, 0.1f * i, 0.0f));
  }
  for (int frame = 0; frame < 30; ++frame) Step();
  ExpectSame(30);
  auto dirtyAfterStep = [this](Holder& h) {
    for (int t = 0; t < kTypes; ++t) world.renderer(h.stack.areaIndex, t).Update();
    h.stack.UpdateItemRenderData(kDt);
    bool dirty = false;
    for (int t = 0; t < kTypes; ++t) dirty = dirty || world.renderer(h.stack.areaIndex, t).bDirty;
    return dirty;
  };
  EXPECT_FALSE(dirtyAfterStep(game));

  MoveTo(V3(11, 1, -4));
  EXPECT_EQ(dirtyAfterStep(game), GetParam().movesWithHolder);
  EXPECT_FALSE(dirtyAfterStep(game));
  Face(V2(0.8f, 0.6f), V3(0.0f, 0.5f, 0.2f));
  EXPECT_EQ(dirtyAfterStep(game), GetParam().movesWithHolder);
  EXPECT_FALSE(dirtyAfterStep(game));
  // A record changed in place through its list is placed again with the next step.
  game.stack.GetItemRenderData(ConfigPB::NorItem).front()->relativePos.y += 1.0f;
  EXPECT_EQ(dirtyAfterStep(game), GetParam().movesWithHolder);
  EXPECT_FALSE(dirtyAfterStep(game));
}

INSTANTIATE_TEST_SUITE_P(Layouts, EntityItemsRendererReplayTest,
                         ::testing::Values(LayoutCase{"Following", false, false, true},
                                           LayoutCase{"Column", true, true, true},
                                           LayoutCase{"Fixed", true, false, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
