// Counts heap allocations (operator new and Detour's allocator) around the crowd's per-frame
// work to show that a walking crowd allocates nothing once it is running.
#include <DetourAlloc.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "NavTestScene.h"
#include "engine/core/Random.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavFloor.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Scene.h"
#include "support/alloc/AllocationCounter.h"

namespace {
// Detour's allocations count through the same counter as operator new.
void* DetourAllocate(std::size_t size, dtAllocHint) {
  // Noted before the malloc, because malloc doesn't go through operator new and wouldn't be
  // counted otherwise.
  AllocationCounter::Note();
  // malloc(0) may return null, which would look like a failed allocation, so at least one byte is
  // requested.
  return std::malloc(size == 0 ? 1 : size);
}
void DetourFree(void* p) {
  std::free(p);
}
}  // namespace

TEST(NavCrowdAllocation, WalkingCrowdUpdatesWithoutAllocating) {
  // Set before the mesh is built, so that the blocks Detour takes here are freed by the matching
  // function. The setting is global and stays in place after the test.
  dtAllocSetCustom(&DetourAllocate, &DetourFree);
  std::unique_ptr<engine::NavMesh> mesh = navtest::BuildOrNull(navtest::WallScene());
  ASSERT_NE(mesh, nullptr);
  engine::NavCrowd crowd(*mesh);
  // A fixed seed makes each run walk the same routes, so the result doesn't change from run to
  // run.
  engine::Random::InitState(7);
  auto randomPoint = [] {
    return engine::Vector3(engine::Random::Range(-9.0f, 9.0f), 0.0f,
                           engine::Random::Range(-4.5f, 4.5f));
  };
  std::vector<engine::NavAgentId> ids;
  for (int i = 0; i < 20; ++i) {
    ids.push_back(crowd.AddAgent(randomPoint(), {}));
    crowd.SetDestination(ids.back(), randomPoint());
  }
  int retargets = 0;
  // One frame of a sixtieth of a second. An agent that has arrived gets a new destination, so the
  // crowd keeps walking and path requests are part of what is counted.
  auto frame = [&] {
    crowd.Update(1.0f / 60.0f);
    for (engine::NavAgentId id : ids) {
      if (!crowd.PathPending(id) && crowd.RemainingDistance(id) <= 0.05f) {
        crowd.SetDestination(id, randomPoint());
        ++retargets;
      }
      // The results are dropped; the calls are here so that reading an agent's state is counted
      // too.
      crowd.Position(id);
      crowd.Velocity(id);
    }
  };
  // Five simulated seconds of warm-up, in which buffers may still grow.
  for (int i = 0; i < 300; ++i) frame();

  // Reset so that the check at the end sees only walks begun during the ten counted seconds.
  retargets = 0;
  AllocationCounter::Start();
  for (int i = 0; i < 600; ++i) frame();
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  EXPECT_GT(retargets, 5);  // new walks were started while counting
}

// Agent components walking through the navigation system: moving their transforms and turning
// them allocates nothing either.
TEST(NavCrowdAllocation, AgentComponentsWalkWithoutAllocating) {
  // Installed again because each test can run on its own, without the one above.
  dtAllocSetCustom(&DetourAllocate, &DetourFree);
  engine::NavSystem nav;
  engine::Scene scene("allocation");
  engine::GameObject* floor = scene.CreateGameObject("floor");
  floor->transform()->SetPosition(engine::Vector3(0.0f, -0.05f, 0.0f));
  floor->transform()->SetLocalScale(engine::Vector3(20.0f, 0.1f, 10.0f));
  floor->AddComponent<engine::NavFloor>();
  engine::GameObject* wall = scene.CreateGameObject("wall");
  wall->transform()->SetPosition(engine::Vector3(0.0f, 1.0f, 0.0f));
  wall->AddComponent<engine::NavObstacle>()->SetSize(engine::Vector3(1.0f, 2.0f, 6.0f));
  // The floor and the wall have to be in the scene by now, since the mesh is made from what the
  // scene holds at this call.
  ASSERT_TRUE(nav.Bake(scene));
  engine::Random::InitState(11);
  // The floor reaches 10 and 5 from its centre, so these ranges keep points 1 and 0.5 away from
  // its edges.
  auto randomPoint = [] {
    return engine::Vector3(engine::Random::Range(-9.0f, 9.0f), 0.0f,
                           engine::Random::Range(-4.5f, 4.5f));
  };
  std::vector<engine::NavMeshAgent*> agents;
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* o = scene.CreateGameObject("staff");
    o->transform()->SetPosition(randomPoint());
    agents.push_back(o->AddComponent<engine::NavMeshAgent>());
    agents.back()->SetDestination(randomPoint());
  }
  int retargets = 0;
  auto frame = [&] {
    // Moves all the agents through the system, so the loop below only has to look for those that
    // have arrived.
    nav.Update(1.0f / 60.0f);
    for (engine::NavMeshAgent* a : agents) {
      if (!a->pathPending() && a->remainingDistance() <= 0.05f) {
        a->SetDestination(randomPoint());
        ++retargets;
      }
    }
  };
  for (int i = 0; i < 300; ++i) frame();
  retargets = 0;
  AllocationCounter::Start();
  for (int i = 0; i < 600; ++i) frame();
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  // Guards the zero above: a crowd standing still would allocate nothing either.
  EXPECT_GT(retargets, 5);
}
