/*
 * Checks a render backend that keeps buffers and draw calls in memory, where a test can read them
 * back. The tests create buffers, upload instance data and draw arguments, draw between BeginFrame
 * and EndFrame, and then inspect what was recorded. Uploaded data lasts until it is overwritten or
 * released, whereas recorded draws last until the next BeginFrame. Further tests cover refused
 * calls, the choice of renderers to draw, and a steady state without heap allocations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using engine::Bounds;
using engine::BufferFormat;
using engine::GraphicsBuffer;
using engine::IndirectDrawArgs;
using engine::InstanceBuffers;
using engine::kIndirectArgsCount;
using engine::kInstanceBufferCapacity;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::NullRenderBackend;
using engine::Quaternion;
using engine::RenderBackend;
using engine::Scene;
using engine::Vector3;

// A mesh of two parts: a triangle and a quad after it in the index buffer.
void MakeTwoPartMesh(Mesh& mesh) {
  // Vertices 0 to 2 belong to the triangle and 3 to 6 to the quad. A failed ASSERT returns only
  // from this helper, which is why it has to return void.
  ASSERT_TRUE(mesh.SetVertices(
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  // The quad's indices count from its own first corner; base vertex 3 turns 0, 1, 2, 0, 2, 3 into
  // 3, 4, 5, 3, 5, 6.
  ASSERT_TRUE(mesh.SetIndices({0, 1, 2, 0, 1, 2, 0, 2, 3}, {{0, 3, 0}, {3, 6, 3}}));
}

// Staging arrays as an instanced item renderer keeps them: full size, filled in place.
struct Staging {
  // The arrays get their full size once, so refilling them never reallocates; the allocation test
  // at the end depends on that.
  std::vector<Vector3> positions = std::vector<Vector3>(kInstanceBufferCapacity);
  std::vector<Vector3> rotations = std::vector<Vector3>(kInstanceBufferCapacity);
  std::vector<float> scales = std::vector<float>(kInstanceBufferCapacity);

  // Overwrites the first n entries and leaves the rest as they were. There is no bounds check, so
  // n must not exceed kInstanceBufferCapacity. Fill(3, 7) gives instance 2 the position (2, 7, 0)
  // and each of the three a scale of 8.
  void Fill(uint32_t n, float offset) {
    for (uint32_t i = 0; i < n; ++i) {
      positions[i] = Vector3(static_cast<float>(i), offset, 0);
      rotations[i] = Vector3(0, static_cast<float>(i % 360) * 0.01f, 0);
      scales[i] = 1.0f + offset;
    }
  }
  // Passes views of the first n entries without copying them, and hands back the backend's answer.
  bool Upload(RenderBackend& backend, const InstanceBuffers& b, uint32_t n) const {
    return backend.SetInstanceData(b, std::span(positions.data(), n),
                                   std::span(rotations.data(), n), std::span(scales.data(), n));
  }
};

class NullRenderBackendTest : public ::testing::Test {
 protected:
  // The members already exist when this body runs, so the mesh can be filled. ASSERT macros do not
  // work directly in a constructor, hence the helper; a fatal failure inside it still keeps the
  // test from running.
  NullRenderBackendTest() { MakeTwoPartMesh(mesh); }

  NullRenderBackend backend;
  Mesh mesh{"Item"};
  Material material{"Instanced", "Item"};
  Staging staging;
  const Bounds world{Vector3(0.0f), Vector3(256.0f)};
};

TEST_F(NullRenderBackendTest, IsTheLatestBackend) {
  EXPECT_EQ(RenderBackend::Instance(), &backend);
  {
    NullRenderBackend other;
    EXPECT_EQ(RenderBackend::Instance(), &other);
  }
  // Destroying the latest backend leaves none current. The fixture's backend is still alive but
  // does not become the instance again.
  EXPECT_EQ(RenderBackend::Instance(), nullptr);
}

TEST_F(NullRenderBackendTest, KeepsTheUploadedInstanceData) {
  InstanceBuffers b = backend.CreateInstanceBuffers();
  ASSERT_FALSE(b.positions.IsNull());
  EXPECT_EQ(backend.ElementCount(b.positions), kInstanceBufferCapacity);
  EXPECT_EQ(backend.FormatOf(b.rotations), BufferFormat::Vector3);
  EXPECT_EQ(backend.FormatOf(b.scales), BufferFormat::Float);
  EXPECT_EQ(backend.FloatData(b.scales).size(), kInstanceBufferCapacity);

  staging.Fill(3, 7.0f);
  ASSERT_TRUE(staging.Upload(backend, b, 3));
  EXPECT_EQ(backend.Vector3Data(b.positions)[2], Vector3(2, 7, 0));
  EXPECT_EQ(backend.Vector3Data(b.rotations)[1], staging.rotations[1]);
  EXPECT_EQ(backend.FloatData(b.scales)[0], 8.0f);
  // Elements that were never uploaded read as zero.
  EXPECT_EQ(backend.Vector3Data(b.positions)[3], Vector3(0.0f)) << "only 3 were uploaded";
  const auto stats = backend.Uploads(b.positions);
  EXPECT_EQ(stats.uploads, 1u);
  EXPECT_EQ(stats.lastStart, 0u);
  EXPECT_EQ(stats.lastCount, 3u);

  // An upload at an offset lands there and leaves the rest.
  const std::vector<Vector3> tail{{9, 9, 9}};
  // The last argument is the element to start at. One element at capacity - 1 just fits, so this
  // is the highest start that can be accepted.
  ASSERT_TRUE(backend.SetData(b.positions, tail, kInstanceBufferCapacity - 1));
  EXPECT_EQ(backend.Vector3Data(b.positions).back(), Vector3(9, 9, 9));
  EXPECT_EQ(backend.Vector3Data(b.positions)[2], Vector3(2, 7, 0));
}

TEST_F(NullRenderBackendTest, FullBuffersDrawEveryInstance) {
  InstanceBuffers b = backend.CreateInstanceBuffers();
  GraphicsBuffer args = backend.CreateArgsBuffer();
  EXPECT_EQ(backend.ElementCount(args), kIndirectArgsCount);

  staging.Fill(kInstanceBufferCapacity, 1.0f);
  ASSERT_TRUE(staging.Upload(backend, b, kInstanceBufferCapacity));
  // Sub-mesh 1 has 6 indices from index 3 with base vertex 3, and the instance count goes second.
  const IndirectDrawArgs full = RenderBackend::ArgsFor(mesh, 1, kInstanceBufferCapacity);
  EXPECT_EQ(full, (IndirectDrawArgs{6, kInstanceBufferCapacity, 3, 3, 0}));
  ASSERT_TRUE(backend.SetArgs(args, full));

  backend.BeginFrame();
  ASSERT_TRUE(backend.DrawMeshInstancedIndirect(mesh, 1, material, b, args, world));
  ASSERT_EQ(backend.instancedDraws().size(), 1u);
  const auto& draw = backend.instancedDraws()[0];
  EXPECT_EQ(draw.mesh, &mesh);
  EXPECT_EQ(draw.subMesh, 1);
  EXPECT_EQ(draw.materialId, material.instanceId());
  EXPECT_EQ(draw.buffers, b);
  EXPECT_EQ(draw.args, full);
  EXPECT_EQ(draw.bounds.size(), Vector3(256.0f));
  // The last instance has the index capacity - 1 as its x, which shows that the upload reached the
  // end of the buffer.
  EXPECT_EQ(backend.Vector3Data(b.positions).back(),
            Vector3(static_cast<float>(kInstanceBufferCapacity - 1), 1, 0));
}

TEST_F(NullRenderBackendTest, RecordsTheArgumentsOfEachDrawAndClearsPerFrame) {
  InstanceBuffers b = backend.CreateInstanceBuffers();
  GraphicsBuffer args = backend.CreateArgsBuffer();
  backend.BeginFrame();
  ASSERT_TRUE(backend.SetArgs(args, RenderBackend::ArgsFor(mesh, 0, 0)));
  ASSERT_TRUE(backend.DrawMeshInstancedIndirect(mesh, 0, material, b, args, world));
  // The same argument buffer is rewritten between the two draws. The first record must still say 0
  // instances, so a draw has to keep the argument values of its moment, not just the handle.
  ASSERT_TRUE(backend.SetArgs(args, RenderBackend::ArgsFor(mesh, 0, 5)));
  ASSERT_TRUE(backend.DrawMeshInstancedIndirect(mesh, 0, material, b, args, world));
  ASSERT_EQ(backend.instancedDraws().size(), 2u);
  EXPECT_EQ(backend.instancedDraws()[0].args.instanceCount, 0u) << "an empty renderer draws 0";
  EXPECT_EQ(backend.instancedDraws()[1].args.instanceCount, 5u);
  EXPECT_EQ(backend.UIntData(args)[1], 5u);
  backend.EndFrame();
  EXPECT_EQ(backend.instancedDraws().size(), 2u) << "readable after the frame";

  backend.BeginFrame();
  EXPECT_TRUE(backend.instancedDraws().empty());
  EXPECT_EQ(backend.UIntData(args)[1], 5u) << "uploaded data outlives the frame";
  // Two frames have begun but only one has ended, so the count goes up in BeginFrame.
  EXPECT_EQ(backend.frameCount(), 2);
}

TEST_F(NullRenderBackendTest, RefusesBadCallsWithoutTouchingData) {
  InstanceBuffers b = backend.CreateInstanceBuffers(4);
  GraphicsBuffer args = backend.CreateArgsBuffer();
  GraphicsBuffer released = backend.CreateBuffer(BufferFormat::Vector3, 2);
  backend.ReleaseBuffer(released);
  backend.ReleaseBuffer(released);  // harmless
  // Five valid entries are staged, so the refusal below comes from the size of the buffers, not
  // from a lack of data.
  staging.Fill(5, 2.0f);
  const std::vector<Vector3> one{{1, 2, 3}};
  const std::vector<uint32_t> six(6, 1u);

  EXPECT_TRUE(backend.CreateBuffer(BufferFormat::Vector3, 0).IsNull());
  EXPECT_FALSE(staging.Upload(backend, b, 5)) << "5 instances do not fit in 4";
  EXPECT_FALSE(backend.SetData(b.positions, one, 4)) << "past the end";
  EXPECT_FALSE(backend.SetData(b.scales, one)) << "Vector3 data into a Float buffer";
  EXPECT_FALSE(backend.SetData(released, one)) << "released";
  EXPECT_FALSE(backend.SetData(GraphicsBuffer{}, one)) << "null handle";
  EXPECT_FALSE(backend.SetData(args, six)) << "six arguments in a buffer of five";
  // The two positions would fit by themselves. All lengths must be compared before anything is
  // written, or the upload count checked next would no longer be 0.
  EXPECT_FALSE(backend.SetInstanceData(b, std::span(staging.positions.data(), 2),
                                       std::span(staging.rotations.data(), 1),
                                       std::span(staging.scales.data(), 2)))
      << "lengths differ";
  EXPECT_EQ(backend.Uploads(b.positions).uploads, 0u);
  EXPECT_EQ(backend.Vector3Data(b.positions)[0], Vector3(0.0f));

  backend.BeginFrame();
  EXPECT_FALSE(backend.DrawMeshInstancedIndirect(mesh, 2, material, b, args, world))
      << "no sub-mesh 2";
  EXPECT_FALSE(backend.DrawMeshInstancedIndirect(mesh, 0, material, b, b.positions, world))
      << "positions are no argument buffer";
  // The rotations and scales change places, so each slot holds a buffer of the wrong format.
  InstanceBuffers swapped{b.positions, b.scales, b.rotations};
  EXPECT_FALSE(backend.DrawMeshInstancedIndirect(mesh, 0, material, swapped, args, world));
  EXPECT_TRUE(backend.instancedDraws().empty());

  const size_t live = backend.liveBufferCount();
  // Releasing clears the handles in b, so this copy keeps the old ones to show that they no longer
  // lead to any data.
  const InstanceBuffers kept = b;
  backend.ReleaseInstanceBuffers(b);
  EXPECT_TRUE(b.positions.IsNull());
  // Three buffers go: positions, rotations and scales. The argument buffer is separate and stays
  // alive.
  EXPECT_EQ(backend.liveBufferCount(), live - 3);
  EXPECT_TRUE(backend.Vector3Data(kept.positions).empty());
  EXPECT_FALSE(backend.IsLive(kept.scales));
}

TEST_F(NullRenderBackendTest, DrawsActiveRenderersOneDrawPerMaterialSlot) {
  Scene scene{"world"};
  Scene other{"other"};
  Material roof{"Standard", "Roof"};
  auto* house = scene.CreateGameObject("House")->AddComponent<MeshRenderer>();
  house->transform()->SetPosition({3, 0, 0});
  house->SetMesh(&mesh);
  // Slot 0 draws sub-mesh 0 and slot 1 draws sub-mesh 1. The null slot draws nothing, and slot 3
  // falls back to the last sub-mesh, which makes three draws.
  house->SetSharedMaterials({&material, &roof, nullptr, &roof});
  // This renderer and the next three each miss one condition: an active object, an enabled
  // component, a mesh, or the scene being drawn.
  auto* hidden = scene.CreateGameObject("Hidden")->AddComponent<MeshRenderer>();
  hidden->SetMesh(&mesh);
  hidden->SetSharedMaterial(&material);
  hidden->gameObject()->SetActive(false);
  auto* disabled = scene.CreateGameObject("Disabled")->AddComponent<MeshRenderer>();
  disabled->SetMesh(&mesh);
  disabled->SetSharedMaterial(&material);
  disabled->SetEnabled(false);
  scene.CreateGameObject("NoMesh")->AddComponent<MeshRenderer>()->SetSharedMaterial(&material);
  auto* elsewhere = other.CreateGameObject("Elsewhere")->AddComponent<MeshRenderer>();
  elsewhere->SetMesh(&mesh);
  elsewhere->SetSharedMaterial(&material);
  auto* camera = scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();

  backend.BeginFrame();
  backend.DrawRenderers(camera, &scene);
  EXPECT_EQ(backend.lastCamera(), camera);
  const auto& draws = backend.rendererDraws();
  ASSERT_EQ(draws.size(), 3u) << "three filled slots of the one visible renderer";
  EXPECT_EQ(draws[0].material, &material);
  EXPECT_EQ(draws[0].subMesh, 0);
  EXPECT_EQ(draws[1].material, &roof);
  EXPECT_EQ(draws[1].subMesh, 1);
  EXPECT_EQ(draws[2].subMesh, 1) << "slots past the sub-meshes draw the last one";
  EXPECT_EQ(draws[0].renderer, house);
  // Column 3 of a glm matrix holds the translation, here the position of the house.
  EXPECT_EQ(Vector3(draws[0].localToWorld[3]), Vector3(3, 0, 0));

  backend.BeginFrame();
  hidden->gameObject()->SetActive(true);
  // Without a scene argument, renderers of both scenes are drawn; the disabled one and the one
  // without a mesh still stay out.
  backend.DrawRenderers(nullptr);
  EXPECT_EQ(backend.rendererDraws().size(), 5u) << "house 3, hidden 1, elsewhere 1";
  Scene::Destroy(house->gameObject());
  scene.ProcessDestroyed();
  backend.BeginFrame();
  backend.DrawRenderers(nullptr, &scene);
  // Only the formerly hidden renderer is left in this scene, and it has one material slot.
  EXPECT_EQ(backend.rendererDraws().size(), 1u);
}

// A run that reads no renderer draws turns recording off: the camera is still told, no draw is
// kept, instanced draws are recorded as before, and turning it back on records the next frame.
TEST_F(NullRenderBackendTest, RendererDrawsAreKeptOnlyWhileRecording) {
  Scene scene{"world"};
  auto* house = scene.CreateGameObject("House")->AddComponent<MeshRenderer>();
  house->SetMesh(&mesh);
  house->SetSharedMaterial(&material);
  auto* camera = scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
  const InstanceBuffers buffers = backend.CreateInstanceBuffers(4);
  const GraphicsBuffer args = backend.CreateArgsBuffer();
  ASSERT_TRUE(backend.recordsRendererDraws());

  backend.SetRecordRendererDraws(false);
  backend.BeginFrame();
  // The argument buffer has not been written and the bounds are the default ones; the draw is
  // accepted and recorded all the same.
  ASSERT_TRUE(backend.DrawMeshInstancedIndirect(mesh, 0, material, buffers, args, Bounds{}));
  backend.DrawRenderers(camera, &scene);
  backend.EndFrame();
  EXPECT_EQ(backend.lastCamera(), camera);
  EXPECT_TRUE(backend.rendererDraws().empty());
  EXPECT_EQ(backend.instancedDraws().size(), 1u);

  backend.SetRecordRendererDraws(true);
  backend.BeginFrame();
  backend.DrawRenderers(camera, &scene);
  ASSERT_EQ(backend.rendererDraws().size(), 1u);
  EXPECT_EQ(backend.rendererDraws()[0].renderer, house);
}

// The hot path of instanced items: refill the staging arrays, upload, write the arguments and
// draw, every frame. After the first frame none of it may allocate.
TEST_F(NullRenderBackendTest, SteadyStateFramesAllocateNothing) {
  Scene scene{"world"};
  auto* house = scene.CreateGameObject("House")->AddComponent<MeshRenderer>();
  house->SetMesh(&mesh);
  house->SetSharedMaterial(&material);
  std::vector<InstanceBuffers> renderers;
  std::vector<GraphicsBuffer> args;
  for (int i = 0; i < 6; ++i) {
    renderers.push_back(backend.CreateInstanceBuffers());
    args.push_back(backend.CreateArgsBuffer());
  }
  // One whole frame for six instanced renderers that share a single staging set. Reuse is possible
  // because each upload has put the data into the backend's own buffers before the next Fill
  // overwrites the arrays.
  auto frame = [&](int f) {
    backend.BeginFrame();
    for (size_t r = 0; r < renderers.size(); ++r) {
      // The counts run from 1000 for the first renderer to 1500 for the sixth.
      const uint32_t n = 1000 + static_cast<uint32_t>(r) * 100;
      staging.Fill(n, static_cast<float>(f));
      staging.Upload(backend, renderers[r], n);
      backend.SetArgs(args[r], RenderBackend::ArgsFor(mesh, 0, n));
      material.SetFloat("_Progress", static_cast<float>(f) * 0.01f);
      backend.DrawMeshInstancedIndirect(mesh, 0, material, renderers[r], args[r], world);
    }
    backend.DrawRenderers(nullptr, &scene);
    backend.EndFrame();
  };
  // This frame runs before counting starts, so storage that grows on first use, such as the draw
  // lists and the _Progress entry, may allocate here.
  frame(0);
  AllocationCounter::Start();
  for (int f = 1; f < 10; ++f) frame(f);
  // Counting covers only the nine frames of the loop; Stop turns it off before the remaining
  // checks run.
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  // Six draws and not sixty, because each BeginFrame clears the records of the frame before.
  EXPECT_EQ(backend.instancedDraws().size(), 6u);
  EXPECT_EQ(backend.rendererDraws().size(), 1u);
  EXPECT_EQ(backend.instancedDraws()[5].args.instanceCount, 1500u);
}

}  // namespace
