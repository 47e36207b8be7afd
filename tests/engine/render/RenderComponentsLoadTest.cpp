/*
 * Loads mesh renderers and cameras from prefab JSON, checks the state they end up in, then feeds
 * in malformed fields and checks the reported error. The fixture registers the render component
 * types and points the content root at a temporary directory of small asset files, so the
 * "Assets/artres/" paths lead to known content. A prefab is parsed against that registry and, if
 * it is valid, instantiated into the fixture's scene. A RenderAssetCache alive at that moment
 * supplies meshes and materials although no call hands it over; with none alive, a renderer keeps
 * its paths until ResolveAssets is called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssetCache.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "support/ComponentFieldCases.h"
#include "support/TempDir.h"

namespace {

using engine::Camera;
using engine::Color;
using engine::ComponentRegistry;
using engine::GameObject;
using engine::MeshRenderer;
using engine::Prefab;
using engine::PrefabLoadResult;
using engine::RenderAssetCache;
using engine::Scene;
using ::testing::HasSubstr;

std::string OneObject(const std::string& component) {
  return testsupport::OneObjectPrefab("Thing", component);
}

// A content root with a triangle mesh, a material and a file of the wrong kind.
class RenderLoadTest : public ::testing::Test {
 protected:
  // Asset files must be written before a test instantiates anything, since renderers may load them
  // at that point.
  RenderLoadTest() {
    EXPECT_TRUE(engine::RegisterRenderComponents(registry));
    std::filesystem::create_directories(content / "artres");
    // One triangle whose y runs from 0 to 4, hence the 3 vertices and the bounds height of 4
    // expected later. The stream is a temporary, so the file is flushed and closed when the
    // statement ends.
    std::ofstream(content / "artres" / "Tri.obj") << "v 0 0 0\nv 2 0 0\nv 0 4 0\nf 1 2 3\n";
    std::ofstream(content / "artres" / "Box.mat.json")
        << R"({"shader": "Standard", "color": [1, 0.5, 0, 1], "floats": {"_Progress": 0.25}})";
    std::ofstream(content / "artres" / "Notes.txt") << "not a mesh";
    engine::Paths::SetContentRoot(content.path());
  }
  // The content root is static and outlives the fixture, so it is reset here, while the directory
  // member still exists, to keep later tests from resolving against it.
  ~RenderLoadTest() override { engine::Paths::Reset(); }

  // Returns null after recording a failure if the JSON does not parse. Each call overwrites the
  // previous load result.
  GameObject* Instantiate(const std::string& json) {
    loaded = Prefab::Parse(json, "render.json", registry);
    EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
    return loaded.ok() ? scene.Instantiate(*loaded.prefab) : nullptr;
  }

  testsupport::TempDir content{"render-content"};
  ComponentRegistry registry;
  PrefabLoadResult loaded;
  // Declared last and so destroyed first, while the load result, the registry and the content
  // directory still exist.
  Scene scene{"load"};
};

TEST_F(RenderLoadTest, MeshRendererResolvesItsAssetsThroughTheCache) {
  // Has to exist before the objects are instantiated, or their mesh and material slots stay empty.
  RenderAssetCache cache;
  const std::string json = OneObject(R"({"type": "MeshRenderer", "mesh": "Assets/artres/Tri.obj",
      "materials": ["Assets/artres/Box.mat.json", "Assets/artres/Box.mat.json"]})");
  // The same text is parsed twice into separate prefabs, so anything the two objects share must
  // come from the cache.
  GameObject* a = Instantiate(json);
  GameObject* b = Instantiate(json);
  ASSERT_TRUE(a && b);
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();
  ASSERT_NE(ra->mesh(), nullptr);
  EXPECT_EQ(ra->mesh()->vertexCount(), 3);
  EXPECT_EQ(ra->mesh()->bounds().size().y, 4.0f);
  ASSERT_EQ(ra->sharedMaterials().size(), 2u);
  ASSERT_NE(ra->sharedMaterial(), nullptr);
  EXPECT_EQ(ra->sharedMaterial()->color(), (Color{1, 0.5f, 0, 1}));
  EXPECT_FLOAT_EQ(ra->sharedMaterial()->GetFloat("_Progress"), 0.25f);
  // Two slots naming one file give a list of size 2 but a single material, which is why the cache
  // counts 1 below.
  EXPECT_EQ(ra->sharedMaterials()[1], ra->sharedMaterial()) << "one material per asset path";
  EXPECT_EQ(rb->mesh(), ra->mesh()) << "shared by every renderer naming it";
  EXPECT_EQ(rb->sharedMaterial(), ra->sharedMaterial());
  EXPECT_EQ(cache.meshCount(), 1u);
  EXPECT_EQ(cache.materialCount(), 1u);
  EXPECT_TRUE(ra->isActiveAndEnabled());
  EXPECT_THAT(MeshRenderer::activeRenderers(), ::testing::Contains(ra));
}

TEST_F(RenderLoadTest, UnresolvableAssetsLeaveEmptySlotsAndSayWhy) {
  RenderAssetCache cache;
  // The mesh file does not exist and the material path names a mesh. Neither is a parse error: the
  // object is still created, with null assets.
  GameObject* o = Instantiate(OneObject(R"({"type": "MeshRenderer",
      "mesh": "Assets/artres/Missing.obj", "materials": ["Assets/artres/Tri.obj"]})"));
  auto* r = o->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->mesh(), nullptr);
  EXPECT_EQ(r->sharedMaterial(), nullptr);
  // The path survives the failed load.
  EXPECT_EQ(r->meshPath(), "Assets/artres/Missing.obj");

  // The component shows only a null, so the cache is asked directly for the reason.
  std::string error;
  EXPECT_EQ(cache.GetMaterial("Assets/artres/Tri.obj", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("not a material"));
  EXPECT_EQ(cache.GetMesh("Assets/artres/Notes.txt", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("Notes.txt"));
  // The ".." would climb out of the content root, so the path is turned down as such, not reported
  // as a missing file.
  EXPECT_EQ(cache.GetMesh("Assets/../outside.obj", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("refused"));
  EXPECT_NE(cache.GetMesh("Assets/artres/Tri.obj", &error), nullptr)
      << "the same file as a mesh is fine";
}

TEST_F(RenderLoadTest, WithoutACacheThePathsWaitToBeResolved) {
  // No cache is alive yet, so the mesh stays null even though its file exists.
  GameObject* o = Instantiate(
      OneObject(R"({"type": "MeshRenderer", "mesh": "Assets/artres/Tri.obj", "enabled": false})"));
  auto* r = o->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->mesh(), nullptr);
  EXPECT_FALSE(r->enabled());
  EXPECT_THAT(MeshRenderer::activeRenderers(), ::testing::Not(::testing::Contains(r)));
  RenderAssetCache cache;
  // Resolving works on a disabled renderer too.
  EXPECT_TRUE(r->ResolveAssets(cache));
  EXPECT_NE(r->mesh(), nullptr);
}

TEST_F(RenderLoadTest, CameraFromPrefab) {
  // The field of view, the projection and the main flag all differ from the defaults checked at
  // the end, so a field that was not read would show.
  GameObject* o = Instantiate(OneObject(R"({"type": "Camera", "fieldOfView": 40,
      "nearClipPlane": 0.5, "farClipPlane": 300, "orthographic": true, "orthographicSize": 12,
      "main": true})"));
  auto* c = o->GetComponent<Camera>();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->fieldOfView(), 40.0f);
  EXPECT_FLOAT_EQ(c->nearClipPlane(), 0.5f);
  EXPECT_FLOAT_EQ(c->farClipPlane(), 300.0f);
  EXPECT_TRUE(c->orthographic);
  EXPECT_FLOAT_EQ(c->orthographicSize(), 12.0f);
  EXPECT_EQ(Camera::main(), c);

  // A camera with no fields given keeps its defaults, and is not tagged main although another
  // camera is.
  auto* d = Instantiate(OneObject(R"({"type": "Camera"})"))->GetComponent<Camera>();
  EXPECT_FALSE(d->mainTagged());
  EXPECT_FALSE(d->orthographic);
  EXPECT_FLOAT_EQ(d->fieldOfView(), 60.0f);
}

using BrokenCase = testsupport::BrokenFieldCase;

// Each row holds a test name, the component JSON, the field the error must name and a part of its
// message. When near is 5 and far is 2, the error names the far plane.
const BrokenCase kBroken[] = {
    {"renderer_mesh_type", R"({"type": "MeshRenderer", "mesh": 3})", "MeshRenderer.mesh",
     "expected a string"},
    {"renderer_materials_type", R"({"type": "MeshRenderer", "materials": "Box.mat.json"})",
     "MeshRenderer.materials", "expected an array"},
    {"renderer_empty_material", R"({"type": "MeshRenderer", "materials": ["a.mat.json", ""]})",
     "MeshRenderer.materials", "[1] is an empty path"},
    {"renderer_enabled_type", R"({"type": "MeshRenderer", "enabled": "yes"})",
     "MeshRenderer.enabled", "expected a boolean"},
    {"renderer_unknown_key", R"({"type": "MeshRenderer", "material": "a.mat.json"})",
     "MeshRenderer.material", "unknown field"},
    {"camera_fov_type", R"({"type": "Camera", "fieldOfView": "wide"})", "Camera.fieldOfView",
     "expected a number"},
    {"camera_fov_range", R"({"type": "Camera", "fieldOfView": 190})", "Camera.fieldOfView",
     "between 0 and 180"},
    {"camera_near_zero", R"({"type": "Camera", "nearClipPlane": 0})", "Camera.nearClipPlane",
     "0 < near < far"},
    {"camera_far_before_near", R"({"type": "Camera", "nearClipPlane": 5, "farClipPlane": 2})",
     "Camera.farClipPlane", "0 < near < far"},
    {"camera_ortho_size", R"({"type": "Camera", "orthographicSize": 0})", "Camera.orthographicSize",
     "above 0"},
    {"camera_main_type", R"({"type": "Camera", "main": 1})", "Camera.main", "expected a boolean"},
};

class RenderBrokenFieldTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(RenderBrokenFieldTest, FailsNamingTheField) {
  ComponentRegistry registry;
  ASSERT_TRUE(engine::RegisterRenderComponents(registry));
  testsupport::ExpectFailsNamingTheField(registry, GetParam(), "Thing");
}

// The row name becomes the test's suffix, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Render, RenderBrokenFieldTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
