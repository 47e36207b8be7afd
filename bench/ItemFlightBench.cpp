// One frame of item stacks with 2,000 items in flight: flights, layouts, re-sending poses, the
// hand-overs between holders and the birth and arrival of money notes, then the instanced
// drawing's late update. Steady state must allocate nothing; every operator new is counted and
// reported per frame (the shared counting allocator).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/app/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/ReferencePool.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/datatable/DTItem.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/ItemInstanceAssets.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using game::AreaItemRenderData;
using game::EntityItemsRenderer;
using game::ItemPosRotInfo;
using V3 = engine::Vector3;

// 20 stacks of 100 items give the 2,000 goods in flight; money notes come on top of these.
constexpr int kStacks = 20;
constexpr int kItemsPerStack = 100;
constexpr int kHandOversPerFrame = 10;
constexpr int kNotesPerFrame = 5;
constexpr float kDt = 1.0f / 60.0f;
// Long enough that a goods item never lands while the benchmark runs: every one flies.
constexpr float kLongFlight = 1.0e6f;

class FlightWorld {
 public:
  FlightWorld() {
    engine::EngineServices services;
    services.event = &m_events;
    game::GameEntry::InitBuiltinComponents(services);
    for (int type = 0; type < 3; ++type) {
      ConfigPB::Item* row = m_table.add_item();
      row->set_areaid(0);
      row->set_itemtype(static_cast<ConfigPB::ItemType>(type));
    }
    // Built only after the three rows, one per item type of area 0, are in the table.
    m_items = std::make_unique<game::DTItem>(m_table.item());
    m_mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m_mesh.SetTriangles({0, 1, 2});
    game::ItemInstanceAssets::Allocate(1);
    // The three slots share one mesh and one material. They hold plain pointers to members of this
    // object, so the destructor clears them before those members die.
    for (int slot = 0; slot < 3; ++slot) {
      game::ItemInstanceAssets::areaInstanceMesh[slot] = &m_mesh;
      game::ItemInstanceAssets::areaInstanceMaterial[slot] = &m_material;
    }
    m_mgr.Init(m_backend);

    // A fixed seed repeats the same sequence of random poses for each world.
    engine::Random::InitState(3);
    for (int s = 0; s < kStacks; ++s) {
      engine::GameObject* anchor = m_scene.CreateGameObject("holder");
      anchor->transform()->SetPosition(V3(s * 3.0f, 0.0f, 0.0f));
      auto stack = std::make_unique<EntityItemsRenderer>(0);
      stack->attachTransform = anchor->transform();
      // The three layouts in the proportions a map has them: carriers, machine columns, piles.
      stack->bFixedDir = s % 3 != 0;
      // s % 3 selects the layout: 0 is neither fixed nor shaking, 1 is both, 2 is fixed only. For
      // 20 stacks that makes 7, 7 and 6.
      stack->bShake = s % 3 == 1;
      m_anchors.push_back(anchor);
      m_stacks.push_back(std::move(stack));
    }
    for (int s = 0; s < kStacks; ++s)
      for (int i = 0; i < kItemsPerStack; ++i)
        Create(*m_stacks[s], static_cast<ConfigPB::ItemType>(i % 2), kLongFlight, false);
  }

  ~FlightWorld() {
    // The stacks go first, while the manager, the assets and the services they were set up with
    // are still in place; the rest is then undone in reverse order of setup.
    m_stacks.clear();
    m_mgr.UnInit();
    game::ItemInstanceAssets::Clear();
    game::GameEntry::Clear();
  }

  void Frame() {
    ++m_frame;
    m_backend.BeginFrame();
    // Hand-overs and births come before the stack updates, so moved and new items are advanced in
    // this same frame. The manager's LateUpdate follows once all stacks have been updated.
    HandOver();
    BirthNotes();
    // Runs from -0.3 up to 0.295 over 120 frames, then jumps back. Together with the turning yaw
    // and the moving anchor it changes the input of the layouts every frame.
    const float swing = 0.3f * static_cast<float>((m_frame % 120) - 60) / 60.0f;
    for (int s = 0; s < kStacks; ++s) {
      EntityItemsRenderer& stack = *m_stacks[s];
      const float yaw = 0.01f * static_cast<float>(m_frame + s);
      stack.RefreshDirAndAngle(engine::Vector2(std::sin(yaw), std::cos(yaw)), V3(0, -yaw, swing));
      m_anchors[s]->transform()->SetPosition(V3(s * 3.0f, 0.0f, 0.001f * (m_frame % 100)));
      stack.UpdateItemRenderData(kDt);
    }
    m_mgr.LateUpdate();
    m_backend.EndFrame();
  }

  int Flying() const {
    int flying = 0;
    for (const auto& stack : m_stacks)
      for (int t = 0; t < 3; ++t)
        for (const AreaItemRenderData* d : stack->arrItemTypeStackRenderData[t])
          flying += d->state == AreaItemRenderData::State::Flying;
    return flying;
  }

 private:
  AreaItemRenderData* Create(EntityItemsRenderer& stack, ConfigPB::ItemType type, float flyAllTime,
                             bool vanish) {
    const V3 start(engine::Random::Range(-5.0f, 5.0f), 0.0f, engine::Random::Range(-5.0f, 5.0f));
    ItemPosRotInfo startPose(start);
    // Only the start pose is shrunk; the target pose below keeps its default scale, which is what
    // makes a note grow during its flight.
    if (vanish) startPose.scale = 0.1f;
    auto* data = engine::ReferencePool::Acquire<AreaItemRenderData>();
    // The renderer entry is made first because InitData stores its handle, which ties the pooled
    // data to what is drawn.
    const int handle = m_mgr.AddItemRenderer(stack.areaIndex, type, startPose);
    data->InitData(type, AreaItemRenderData::State::Flying, startPose,
                   ItemPosRotInfo(start + V3(0, 2, 0)), handle);
    // The flight time, the end behaviour and the offset are all set before the push, so the stack
    // receives a complete item.
    data->flyAllTime = flyAllTime;
    data->bFlyEndDel = vanish;
    data->relativePos =
        V3(engine::Random::Range(0.1f, 2.0f), engine::Random::Range(0.0f, 3.0f), 0.17f);
    stack.PushItemRenderData(data);
    return data;
  }

  // The giver pops its top item; the receiver flies it in from where it is.
  void HandOver() {
    for (int k = 0; k < kHandOversPerFrame; ++k) {
      // Giver and receiver are neighbours, and both move on by one each frame. In frame 1 the
      // pairs are 1 to 2, 2 to 3, up to 10 to 11. Since the type alternates with k, an item just
      // received isn't passed on by the next step. Over 20 frames each stack gives 10 times and
      // receives 10 times, so the sizes stay level.
      EntityItemsRenderer& from = *m_stacks[(m_frame + k) % kStacks];
      EntityItemsRenderer& to = *m_stacks[(m_frame + k + 1) % kStacks];
      const auto type = static_cast<ConfigPB::ItemType>(k % 2);
      // A stack with none of this type left is skipped, so nothing is popped from an empty list.
      if (from.GetItemRenderCount(type) == 0) continue;
      AreaItemRenderData* data = from.PopItemRenderData(type, true);
      to.PushItemRenderData(data);
      // True only for the fixed stacks that don't shake (s % 3 == 2). They are retargeted one unit
      // above the item's current position, while the others restart the flight by hand from the
      // current pose.
      if (to.bFixedDir && !to.bShake) {
        data->RefreshTarget(ItemPosRotInfo(data->currPosRot.pos + V3(0, 1, 0)));
      } else {
        data->startFlyPosRot = data->currPosRot;
        data->flyTime = 0.0f;
        data->state = AreaItemRenderData::State::Flying;
      }
      // Set last, for both branches, so a handed-over item goes on flying: 1.0e6 s is 60 million
      // frames at 1/60 s.
      data->flyAllTime = kLongFlight;
    }
  }

  // Money notes grow into view and vanish on arrival a few frames later.
  void BirthNotes() {
    for (int k = 0; k < kNotesPerFrame; ++k)
      Create(*m_stacks[(m_frame * 7 + k) % kStacks], ConfigPB::Money, 0.2f, true);
  }

  engine::EventPool m_events;
  engine::NullRenderBackend m_backend;
  ConfigPB::Table m_table;
  std::unique_ptr<game::DTItem> m_items;
  engine::Mesh m_mesh{"box"};
  engine::Material m_material{"Item", "box"};
  game::MapItemRendererMgr m_mgr;
  engine::Scene m_scene;
  std::vector<engine::GameObject*> m_anchors;
  std::vector<std::unique_ptr<EntityItemsRenderer>> m_stacks;
  int m_frame = 0;
};

void BM_ItemFlightFrame(benchmark::State& state) {
  FlightWorld world;
  // Warm-up: lists, pools and scratch reach their working sizes.
  for (int i = 0; i < 600; ++i) world.Frame();
  int64_t frames = 0;
  AllocationCounter::Start();
  for (auto _ : state) {
    world.Frame();
    ++frames;
  }
  // Read before the counters are filled, since inserting them allocates.
  const long allocations = AllocationCounter::Stop();
  state.counters["allocs_per_frame"] =
      frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["allocs_total"] = static_cast<double>(allocations);
  state.counters["flying"] = world.Flying();
  // Counts the 2,000 goods per frame and leaves the notes out.
  state.SetItemsProcessed(frames * kStacks * kItemsPerStack);
}
BENCHMARK(BM_ItemFlightFrame);

}  // namespace
