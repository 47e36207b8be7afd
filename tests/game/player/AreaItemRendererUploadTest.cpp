#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullRenderBackend.h"
#include "game/player/AreaItemRenderer.h"

namespace {

using game::AreaItemRenderer;
using game::ItemPosRotInfo;
using V3 = engine::Vector3;
using PoseTuple = std::tuple<float, float, float, float, float, float, float>;

PoseTuple AsTuple(const V3& pos, const V3& rot, float scale) {
  return {pos.x, pos.y, pos.z, rot.x, rot.y, rot.z, scale};
}

// One renderer on the null backend, with a mesh of 6 indices.
class AreaItemRendererUploadTest : public ::testing::Test {
 protected:
  AreaItemRendererUploadTest()
      : mesh("item"), material("Item", "item"), renderer(backend, &mesh, &material, "test") {
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh.SetTriangles({0, 1, 2, 1, 3, 2});
  }

  // What the buffers hold for the drawn instances, in any order.
  std::multiset<PoseTuple> Uploaded() const {
    const auto& b = renderer.instanceBuffers();
    const auto positions = backend.Vector3Data(b.positions);
    const auto rotations = backend.Vector3Data(b.rotations);
    const auto scales = backend.FloatData(b.scales);
    const uint32_t count = backend.UIntData(renderer.argsBuffer())[1];
    std::multiset<PoseTuple> out;
    for (uint32_t i = 0; i < count; ++i) out.insert(AsTuple(positions[i], rotations[i], scales[i]));
    return out;
  }
  std::multiset<PoseTuple> Live(const std::vector<int>& handles) const {
    std::multiset<PoseTuple> out;
    for (int h : handles) {
      const ItemPosRotInfo* p = renderer.GetItemPosRotInfo(h);
      if (p) out.insert(AsTuple(p->pos, p->rot, p->scale));
    }
    return out;
  }

  engine::NullRenderBackend backend;
  engine::Mesh mesh;
  engine::Material material;
  AreaItemRenderer renderer;
};

ItemPosRotInfo RandomPose(std::mt19937& rng) {
  std::uniform_real_distribution<float> d(-50.0f, 50.0f);
  ItemPosRotInfo pose(V3(d(rng), d(rng), d(rng)), V3(d(rng), d(rng), d(rng)));
  pose.scale = d(rng);
  return pose;
}

// Adds, moves and removals in random order, with updates now after every change and now after
// several (a renderer out of view gathers changes): after each update the buffers hold exactly
// the live poses and the arguments count them.
TEST_F(AreaItemRendererUploadTest, BuffersHoldTheLivePosesAfterEveryUpdate) {
  std::mt19937 rng(7);
  std::vector<int> handles;
  for (int step = 0; step < 3000; ++step) {
    const int roll = static_cast<int>(rng() % 10);
    if (handles.empty() || roll < 4) {
      handles.push_back(renderer.AddItemRender(RandomPose(rng)));
    } else if (roll < 8) {
      renderer.RefreshItemRender(handles[rng() % handles.size()], RandomPose(rng));
    } else {
      const size_t at = rng() % handles.size();
      renderer.DelItemRender(handles[at]);
      handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (rng() % (1 + step % 4) != 0) continue;
    renderer.Update();
    ASSERT_EQ(renderer.ItemCount(), static_cast<int>(handles.size()));
    ASSERT_EQ(backend.UIntData(renderer.argsBuffer())[1], handles.size()) << "step " << step;
    ASSERT_EQ(Uploaded(), Live(handles)) << "step " << step;
  }
}

// A frame copies what changed, not the whole set: one moved item is one element, a frame with
// no change copies nothing, and a removal copies the item moved into the freed slot.
TEST_F(AreaItemRendererUploadTest, AnUpdateCopiesOnlyTheSlotsWrittenSinceTheLastOne) {
  std::vector<int> handles;
  for (int i = 0; i < 100; ++i)
    handles.push_back(renderer.AddItemRender(ItemPosRotInfo(V3(static_cast<float>(i), 0, 0))));
  renderer.Update();
  const auto positions = renderer.instanceBuffers().positions;
  const uint32_t afterFill = backend.Uploads(positions).uploads;
  EXPECT_EQ(backend.Uploads(positions).lastCount, 100u);

  renderer.RefreshItemRender(handles[40], ItemPosRotInfo(V3(0, 5, 0)));
  renderer.Update();
  EXPECT_EQ(backend.Uploads(positions).uploads, afterFill + 1);
  EXPECT_EQ(backend.Uploads(positions).lastStart, 40u);
  EXPECT_EQ(backend.Uploads(positions).lastCount, 1u);

  renderer.bDirty = true;  // a refill asked for with nothing changed
  renderer.Update();
  EXPECT_EQ(backend.Uploads(positions).uploads, afterFill + 1);

  renderer.DelItemRender(handles[10]);  // the last item takes slot 10
  renderer.Update();
  EXPECT_EQ(backend.Uploads(positions).lastStart, 10u);
  EXPECT_EQ(backend.Uploads(positions).lastCount, 1u);
  EXPECT_EQ(backend.Vector3Data(positions)[10], V3(99, 0, 0));
  EXPECT_EQ(backend.UIntData(renderer.argsBuffer())[1], 99u);

  // The full copy stays available on demand.
  renderer.UpdateBuffers();
  EXPECT_EQ(backend.Uploads(positions).lastStart, 0u);
  EXPECT_EQ(backend.Uploads(positions).lastCount, 99u);
}

}  // namespace
