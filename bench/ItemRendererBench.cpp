// Filling one item renderer's GPU buffers with a full load of items, against a plain copy of the
// same bytes: the live poses are kept dense in the buffers' own formats, so the fill should cost
// little more than the copy itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullRenderBackend.h"
#include "game/player/AreaItemRenderer.h"

namespace {

constexpr int kItems = static_cast<int>(game::AreaItemRenderer::kMaxItems);

struct FullRenderer {
  engine::NullRenderBackend backend;
  engine::Mesh mesh{"box"};
  engine::Material material{"Item", "box"};
  game::AreaItemRenderer renderer{backend, &mesh, &material, "bench"};

  FullRenderer() {
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.SetTriangles({0, 1, 2});
    engine::Random::InitState(11);
    for (int i = 0; i < kItems; ++i) {
      game::ItemPosRotInfo pose(
          engine::Vector3(engine::Random::Range(-50.0f, 50.0f), engine::Random::Range(0.0f, 5.0f),
                          engine::Random::Range(-50.0f, 50.0f)),
          engine::Vector3(0.0f, engine::Random::Range(-3.0f, 3.0f), 0.0f));
      renderer.AddItemRender(pose);
    }
    // Churn, so the dense order is no longer the order of creation.
    for (int h = 1; h <= kItems; h += 3) {
      renderer.DelItemRender(h);
      renderer.AddItemRender(game::ItemPosRotInfo(engine::Vector3(static_cast<float>(h))));
    }
  }
};

// Bytes one fill moves: a position, a rotation and a scale per item, plus the draw arguments.
constexpr size_t kBytesPerFill =
    kItems * (sizeof(engine::Vector3) + sizeof(engine::Quaternion) + sizeof(engine::Vector3)) +
    5 * sizeof(uint32_t);

struct PlainCopy {
  std::vector<engine::Vector3> srcPos = std::vector<engine::Vector3>(kItems, engine::Vector3(1));
  std::vector<engine::Quaternion> srcRot =
      std::vector<engine::Quaternion>(kItems, engine::Quaternion(1, 0, 0, 0));
  std::vector<engine::Vector3> srcScale = std::vector<engine::Vector3>(kItems, engine::Vector3(1));
  std::vector<engine::Vector3> dstPos = std::vector<engine::Vector3>(kItems);
  std::vector<engine::Quaternion> dstRot = std::vector<engine::Quaternion>(kItems);
  std::vector<engine::Vector3> dstScale = std::vector<engine::Vector3>(kItems);
  uint32_t srcArgs[5] = {3, kItems, 0, 0, 0};
  uint32_t dstArgs[5] = {};

  void Run() {
    std::memcpy(dstPos.data(), srcPos.data(), kItems * sizeof(engine::Vector3));
    std::memcpy(dstRot.data(), srcRot.data(), kItems * sizeof(engine::Quaternion));
    std::memcpy(dstScale.data(), srcScale.data(), kItems * sizeof(engine::Vector3));
    std::memcpy(dstArgs, srcArgs, sizeof(srcArgs));
    benchmark::ClobberMemory();
  }
};

void BM_UpdateBuffers8192(benchmark::State& state) {
  FullRenderer full;
  for (auto _ : state) {
    full.renderer.UpdateBuffers();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytesPerFill));
}
BENCHMARK(BM_UpdateBuffers8192);

void BM_PlainMemcpySameBytes(benchmark::State& state) {
  PlainCopy copy;
  for (auto _ : state) copy.Run();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytesPerFill));
}
BENCHMARK(BM_PlainMemcpySameBytes);

// Both, interleaved under the same cache conditions; `ratio` is fill time over copy time
// (the target is at most 1.5).
void BM_UpdateBuffersOverMemcpy(benchmark::State& state) {
  FullRenderer full;
  PlainCopy copy;
  using Clock = std::chrono::steady_clock;
  Clock::duration fill{}, plain{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    full.renderer.UpdateBuffers();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    copy.Run();
    const auto t2 = Clock::now();
    fill += t1 - t0;
    plain += t2 - t1;
  }
  state.counters["ratio"] =
      plain.count() > 0 ? static_cast<double>(fill.count()) / static_cast<double>(plain.count())
                        : 0.0;
}
BENCHMARK(BM_UpdateBuffersOverMemcpy);

}  // namespace
