// Navigation: baking a factory-sized floor, corner paths across it, and a crowd of 60 agents
// walking to random destinations (time per crowd update).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavQuery.h"

namespace {

using engine::Vector3;

constexpr float kWidth = 120.0f;
constexpr float kDepth = 40.0f;

// A 120 x 40 hall with 300 machine-sized obstacles in rows, every third one turned.
engine::NavBuildInput FactoryHall() {
  engine::NavBuildInput input;
  // Centre and half extents: y runs from -0.2 to 0, so the top of the floor lies at y = 0, the
  // height at which RandomFloorPoint draws its points.
  input.floorBoxes.push_back({{kWidth / 2, -0.1f, kDepth / 2}, {kWidth / 2, 0.1f, kDepth / 2}, 0});
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 15; ++j) {
      const float yaw = (i + j) % 3 == 0 ? 30.0f : 0.0f;
      // Centres run from x = 3 to 113.2 (3 + 5.8 * 19) and z = 2 to 38.4 (2 + 2.6 * 14), so the
      // whole grid stays inside the hall. Each box is 2 x 2 x 1 and stands on the floor; unturned
      // neighbours leave gaps of 3.8 in x and 1.6 in z.
      input.obstacles.push_back(
          {{3.0f + 5.8f * i, 1.0f, 2.0f + 2.6f * j}, {1.0f, 1.0f, 0.5f}, yaw});
    }
  }
  return input;
}

// Bakes the hall on the first call and keeps it for the rest of the process. The path and crowd
// benchmarks call this before their timed loops, so neither measures the bake.
engine::NavMesh& Hall() {
  static std::unique_ptr<engine::NavMesh> mesh = [] {
    engine::Log::SetEngineLogEnabled(false);
    return std::move(engine::NavMeshBuilder::Build(FactoryHall()).mesh);
  }();
  return *mesh;
}

// Stays one unit clear of the hall's edges but ignores the obstacles, so a point can fall inside
// one and callers have to cope with that.
Vector3 RandomFloorPoint() {
  return Vector3(engine::Random::Range(1.0f, kWidth - 1.0f), 0.0f,
                 engine::Random::Range(1.0f, kDepth - 1.0f));
}

// A random destination that lies on the mesh (points inside obstacles are drawn again).
void SendSomewhere(engine::NavCrowd& crowd, engine::NavAgentId id) {
  // Bounded, so that a run of refused points can't stall a timed update; after 16 refusals the
  // function just returns.
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (crowd.SetDestination(id, RandomFloorPoint())) return;
  }
}

void BM_NavBakeFactoryHall(benchmark::State& state) {
  engine::Log::SetEngineLogEnabled(false);
  const engine::NavBuildInput input = FactoryHall();
  for (auto _ : state) {
    engine::NavMeshResult result = engine::NavMeshBuilder::Build(input);
    benchmark::DoNotOptimize(result.mesh.get());
    if (!result) state.SkipWithError(result.error.c_str());
  }
}
BENCHMARK(BM_NavBakeFactoryHall)->Unit(benchmark::kMillisecond);

void BM_NavFindPathAcrossHall(benchmark::State& state) {
  engine::NavQuery query(Hall());
  // The fixed seed gives the same 64 pairs on each run, whatever was drawn from the shared
  // generator before.
  engine::Random::InitState(11);
  std::vector<Vector3> corners;
  // Reserved up front and reused for each query, so that growing the vector stays out of the
  // timing.
  corners.reserve(256);
  std::vector<std::pair<Vector3, Vector3>> pairs;
  for (int i = 0; i < 64; ++i) pairs.emplace_back(RandomFloorPoint(), RandomFloorPoint());
  std::size_t next = 0;
  for (auto _ : state) {
    // Cycles through the pairs: query 64 starts again at pair 0. A mix of short and long routes
    // evens out the cost.
    const auto& [from, to] = pairs[next++ % pairs.size()];
    benchmark::DoNotOptimize(query.FindPath(from, to, corners));
  }
}
BENCHMARK(BM_NavFindPathAcrossHall)->Unit(benchmark::kMicrosecond);

void BM_NavCrowdUpdate60Agents(benchmark::State& state) {
  engine::NavCrowd crowd(Hall());
  engine::Random::InitState(5);
  std::vector<engine::NavAgentId> ids;
  engine::NavAgentParams params;
  params.stoppingDistance = 0.3f;
  while (ids.size() < 60) {
    const engine::NavAgentId id = crowd.AddAgent(RandomFloorPoint(), params);
    // An agent that was dropped inside an obstacle is removed and drawn again, so the loop ends
    // with exactly 60 agents on the mesh.
    if (!crowd.IsOnNavMesh(id)) {
      crowd.RemoveAgent(id);
      continue;
    }
    ids.push_back(id);
    SendSomewhere(crowd, id);
  }
  long arrivals = 0;
  for (auto _ : state) {
    crowd.Update(1.0f / 60.0f);
    for (engine::NavAgentId id : ids) {
      // A pending path is ruled out before the distance is read, so an agent just sent off isn't
      // taken for one that has arrived.
      if (!crowd.PathPending(id) && crowd.RemainingDistance(id) <= params.stoppingDistance) {
        SendSomewhere(crowd, id);
        ++arrivals;
      }
    }
  }
  // A total over the whole run, so it grows with the iteration count; it shows that the agents
  // really do reach their goals.
  state.counters["arrivals"] = static_cast<double>(arrivals);
  state.counters["agents"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_NavCrowdUpdate60Agents)->Unit(benchmark::kMicrosecond);

}  // namespace
