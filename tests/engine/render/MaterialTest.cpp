/*
 * Checks that materials are independent values with their own ids, and that renderers copy shared
 * materials on demand. The first tests cover copying, float properties and building from an asset.
 * The fixture tests then follow a renderer's slots, which point at shared materials until
 * material() or materials() puts a private copy in their place.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/framework/MaterialAsset.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MaterialAsset;
using engine::MeshRenderer;

TEST(MaterialTest, CopiesGetNewIdsAndKeepProperties) {
  Material original("Standard", "Wall");
  original.SetColor({0.2f, 0.4f, 0.6f, 1.0f});
  original.SetFloat("_Glossiness", 0.5f);
  original.SetFloat("_Progress", 0.25f);

  Material copy(original);
  EXPECT_NE(copy.instanceId(), original.instanceId());
  EXPECT_EQ(copy.name(), "Wall");
  EXPECT_EQ(copy.shader(), "Standard");
  EXPECT_EQ(copy.color(), original.color());
  EXPECT_FLOAT_EQ(copy.GetFloat("_Glossiness"), 0.5f);
  EXPECT_FLOAT_EQ(copy.GetFloat("_Progress"), 0.25f);

  // A black silhouette copy leaves the original as it was.
  copy.SetColor({0, 0, 0, 1});
  copy.SetFloat("_Progress", 1.0f);
  EXPECT_EQ(original.color(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_FLOAT_EQ(original.GetFloat("_Progress"), 0.25f);

  // A copy of a copy takes the values of its direct source, black here, and still gets a third id.
  Material copyOfCopy(copy);
  std::set<int> ids{original.instanceId(), copy.instanceId(), copyOfCopy.instanceId()};
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(copyOfCopy.color(), (Color{0, 0, 0, 1}));
}

TEST(MaterialTest, IdsAreUniqueOverManyMaterials) {
  std::set<int> ids;
  Material base;
  for (int i = 0; i < 100; ++i) {
    // Each copy dies at the end of its pass, so an id taken from an address or a freed slot could
    // come round again and leave fewer than 100 in the set.
    Material m(base);
    EXPECT_GT(m.instanceId(), 0);
    ids.insert(m.instanceId());
  }
  EXPECT_EQ(ids.size(), 100u) << "ids are never reused, even after the copies are gone";
}

TEST(MaterialTest, FloatPropertiesAndCopyPropertiesFrom) {
  Material m;
  EXPECT_FALSE(m.HasFloat("_Progress"));
  // A missing property reads as 0, so only HasFloat can tell it from one that was set to 0.
  EXPECT_FLOAT_EQ(m.GetFloat("_Progress"), 0.0f);
  m.SetFloat("_Progress", 0.5f);
  m.SetFloat("_Progress", 0.75f);
  EXPECT_TRUE(m.HasFloat("_Progress"));
  EXPECT_EQ(m.floats().size(), 1u) << "setting again overwrites";
  EXPECT_FLOAT_EQ(m.GetFloat("_Progress"), 0.75f);

  Material other("Unlit", "Ring");
  other.SetColor({1, 0, 0, 1});
  other.SetFloat("_Speed", 2.0f);
  const int id = m.instanceId();
  const uint32_t version = m.version();
  // The copy replaces the whole set of floats instead of merging, so _Progress disappears. The id
  // stays, and the version goes up so that the change can be noticed.
  m.CopyPropertiesFrom(other);
  EXPECT_EQ(m.instanceId(), id);
  EXPECT_EQ(m.shader(), "Unlit");
  EXPECT_EQ(m.color(), (Color{1, 0, 0, 1}));
  EXPECT_FALSE(m.HasFloat("_Progress"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Speed"), 2.0f);
  EXPECT_GT(m.version(), version);
}

TEST(MaterialTest, FromAsset) {
  MaterialAsset asset("Assets/artres/Box.mat.json", "Box.mat.json", "Instanced",
                      Color{0.1f, 0.2f, 0.3f, 0.5f}, {{"_Glossiness", 0.8f}, {"_Progress", 0.0f}});
  Material a(asset);
  Material b(asset);
  EXPECT_NE(a.instanceId(), b.instanceId()) << "each material made from the asset is its own";
  EXPECT_EQ(a.name(), "Assets/artres/Box.mat.json");
  EXPECT_EQ(a.shader(), "Instanced");
  EXPECT_EQ(a.color(), (Color{0.1f, 0.2f, 0.3f, 0.5f}));
  EXPECT_FLOAT_EQ(a.GetFloat("_Glossiness"), 0.8f);
  // The asset gives this property the value 0, and it still counts as set; GetFloat alone could
  // not show that.
  EXPECT_TRUE(a.HasFloat("_Progress"));
}

class RendererMaterialsTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the scene has to come before the
  // renderer that is created in it.
  engine::Scene scene{"materials"};
  Material wall{"Standard", "Wall"};
  Material roof{"Standard", "Roof"};
  MeshRenderer* renderer = scene.CreateGameObject("House")->AddComponent<MeshRenderer>();
};

TEST_F(RendererMaterialsTest, SharedMaterialIsSlotZero) {
  EXPECT_EQ(renderer->sharedMaterial(), nullptr);
  EXPECT_EQ(renderer->material(), nullptr) << "nothing to copy";
  renderer->SetSharedMaterial(&wall);
  EXPECT_EQ(renderer->sharedMaterial(), &wall);
  renderer->SetSharedMaterials({&wall, &roof});
  // Only slot 0 is replaced; the list keeps its length and its second entry.
  renderer->SetSharedMaterial(&roof);
  EXPECT_EQ(renderer->sharedMaterials(), (std::vector<Material*>{&roof, &roof}));
}

TEST_F(RendererMaterialsTest, MaterialGivesTheRendererItsOwnCopy) {
  renderer->SetSharedMaterials({&wall, &roof});
  // The first call copies the wall material and stores the copy in slot 0. Later calls find that
  // copy and return it, so changes made through it never reach the shared material.
  Material* own = renderer->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &wall);
  EXPECT_NE(own->instanceId(), wall.instanceId());
  EXPECT_EQ(own->name(), "Wall (Instance)");
  EXPECT_EQ(renderer->sharedMaterial(), own) << "the slot now holds the copy";
  EXPECT_EQ(renderer->material(), own) << "one copy per slot";
  own->SetFloat("_Progress", 0.5f);
  EXPECT_FALSE(wall.HasFloat("_Progress"));

  // This does the same for every slot: slot 0 already has its copy and keeps it, while slot 1 gets
  // one now.
  const auto& all = renderer->materials();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], own);
  EXPECT_NE(all[1], &roof);
  EXPECT_EQ(all[1]->name(), "Roof (Instance)");

  // A new shared material in the slot gets a fresh copy.
  renderer->SetSharedMaterial(&roof);
  Material* second = renderer->material();
  EXPECT_NE(second, &roof);
  EXPECT_EQ(second->name(), "Roof (Instance)");
}

}  // namespace
