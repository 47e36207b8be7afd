// The item art preload: 6 x N loads counted as one job, in any completion order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "LaunchWorld.h"
#include "PbDataTable.pb.h"
#include "engine/framework/MaterialAsset.h"
#include "engine/framework/MeshAsset.h"
#include "engine/framework/ResourceManager.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssetCache.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/TableTool.h"
#include "game/player/ItemInstanceAssets.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ItemAssetPreload.h"

using engine::PerformanceLevel;
using game::ItemAssetPreload;
using game::ItemInstanceAssets;
using Role = game::ItemAssetPreload::Role;
using proceduretest::LaunchWorld;

namespace {

// A single triangle is enough here. The name matters more: the order test asks the cache for the
// mesh by it.
std::unique_ptr<engine::MeshAsset> MeshNamed(const std::string& name) {
  std::vector<engine::MeshAsset::Vertex> vertices = {
      {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}};
  return std::make_unique<engine::MeshAsset>(name, name, std::move(vertices),
                                             std::vector<uint32_t>{0, 1, 2});
}

std::unique_ptr<engine::MaterialAsset> MaterialNamed(const std::string& name) {
  return std::make_unique<engine::MaterialAsset>(name, name, "Standard", engine::Color{1, 0, 0, 1},
                                                 std::map<std::string, float, std::less<>>{});
}

// Completions fed by hand, so that every order can be tried.
class ItemAssetCountTest : public ::testing::Test {
 protected:
  // The slot lists are static, so without this the assets of one test would still be there in the
  // next.
  void TearDown() override { ItemInstanceAssets::Clear(); }

  struct Load {
    int slot;
    Role role;
  };
  // Three item types per area, each with a mesh and a material: two areas give slots 0 to 5 and 12
  // loads.
  static std::vector<Load> AllLoads(int areaCount) {
    std::vector<Load> loads;
    for (int slot = 0; slot < areaCount * 3; ++slot) {
      loads.push_back({slot, Role::Mesh});
      loads.push_back({slot, Role::Material});
    }
    return loads;
  }
  // Makes a new asset on each call and keeps it in the fixture, so the returned pointer stays
  // valid until the test ends. The name carries slot and role, for example
  // "Assets/artres/slot4.obj", so a test can tell which asset ended up where.
  const engine::Asset* AssetFor(const Load& load) {
    const std::string name = "Assets/artres/slot" + std::to_string(load.slot) +
                             (load.role == Role::Mesh ? ".obj" : ".mat.json");
    if (load.role == Role::Mesh) {
      meshes.push_back(MeshNamed(name));
      return meshes.back().get();
    }
    materials.push_back(MaterialNamed(name));
    return materials.back().get();
  }

  engine::ResourceManager resources;
  engine::RenderAssetCache cache;
  // Held by unique_ptr so that growth of the vector does not move assets already handed out.
  std::vector<std::unique_ptr<engine::MeshAsset>> meshes;
  std::vector<std::unique_ptr<engine::MaterialAsset>> materials;
};

// The parameter is the seed of the shuffle, so a failing order can be run again.
class ItemAssetOrderTest : public ItemAssetCountTest,
                           public ::testing::WithParamInterface<unsigned> {};

// Two areas: 12 loads, the job finishes with the last of them whatever the order.
TEST_P(ItemAssetOrderTest, TwelveLoadsOfTwoAreasCountAsOneJob) {
  std::vector<Load> loads = AllLoads(2);
  std::mt19937 shuffle(GetParam());
  std::shuffle(loads.begin(), loads.end(), shuffle);

  int done = 0;
  ItemAssetPreload preload(resources, cache);
  preload.Begin(2, [&done] { ++done; });
  // The lists have their full size before the first completion: two areas times three types. These
  // are ASSERTs because the loop further down reads the slots by index.
  ASSERT_EQ(ItemInstanceAssets::areaInstanceMesh.size(), 6u);
  ASSERT_EQ(ItemInstanceAssets::areaInstanceMaterial.size(), 6u);
  EXPECT_EQ(preload.Pending(), 12);

  for (size_t i = 0; i < loads.size(); ++i) {
    // Checked before each completion, so the job must still be open after 11 loads and finish
    // inside the twelfth call.
    EXPECT_EQ(done, 0) << "finished after " << i << " loads";
    preload.Complete(loads[i].slot, loads[i].role, AssetFor(loads[i]));
  }
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(preload.IsDone());
  // Each slot must hold the cache's object for the name made from its own number. Slot 4 filled
  // with slot 2's mesh would fail here, which a null check alone would miss.
  for (int slot = 0; slot < 6; ++slot) {
    const std::string prefix = "Assets/artres/slot" + std::to_string(slot);
    ASSERT_NE(ItemInstanceAssets::MeshAt(slot), nullptr) << slot;
    ASSERT_NE(ItemInstanceAssets::MaterialAt(slot), nullptr) << slot;
    EXPECT_EQ(ItemInstanceAssets::MeshAt(slot), cache.GetMesh(prefix + ".obj"));
    EXPECT_EQ(ItemInstanceAssets::MaterialAt(slot), cache.GetMaterial(prefix + ".mat.json"));
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, ItemAssetOrderTest, ::testing::Values(1u, 2u, 7u, 42u, 1234u));

// An asset of the other kind (or none) leaves its slot empty but still counts.
TEST_F(ItemAssetCountTest, WrongKindLeavesSlotEmptyAndStillCounts) {
  int done = 0;
  ItemAssetPreload preload(resources, cache);
  preload.Begin(1, [&done] { ++done; });
  const Load mesh1{1, Role::Mesh};
  const Load material2{2, Role::Material};
  // Slot 0 gets both kinds swapped and slot 1 no mesh, so three of the six loads deliver nothing
  // usable.
  preload.Complete(0, Role::Mesh, AssetFor(material2));  // a material where a mesh belongs
  preload.Complete(0, Role::Material, AssetFor(mesh1));  // a mesh where a material belongs
  preload.Complete(1, Role::Mesh, nullptr);
  preload.Complete(1, Role::Material, AssetFor({1, Role::Material}));
  preload.Complete(2, Role::Mesh, AssetFor({2, Role::Mesh}));
  // Five loads have counted by now, the three unusable ones included; the job waits for the sixth.
  EXPECT_EQ(done, 0);
  preload.Complete(2, Role::Material, AssetFor(material2));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(ItemInstanceAssets::MeshAt(0), nullptr);
  EXPECT_EQ(ItemInstanceAssets::MaterialAt(0), nullptr);
  EXPECT_EQ(ItemInstanceAssets::MeshAt(1), nullptr);
  EXPECT_NE(ItemInstanceAssets::MaterialAt(1), nullptr);
  EXPECT_NE(ItemInstanceAssets::MeshAt(2), nullptr);
  EXPECT_NE(ItemInstanceAssets::MaterialAt(2), nullptr);
}

// A failed load is reported and never counts, so the job does not finish.
TEST_F(ItemAssetCountTest, FailedLoadIsReportedAndNotCounted) {
  int done = 0;
  std::vector<std::string> failures;
  ItemAssetPreload preload(resources, cache);
  preload.Begin(
      1, [&done] { ++done; }, [&failures](const std::string& error) { failures.push_back(error); });
  // Five loads complete and one fails, which leaves exactly one pending.
  for (const Load& load : AllLoads(1)) {
    if (load.slot == 2 && load.role == Role::Mesh)
      preload.Fail(2, Role::Mesh, "Assets/artres/Mesh/Gone.obj", "no such file");
    else
      preload.Complete(load.slot, load.role, AssetFor(load));
  }
  EXPECT_EQ(done, 0);
  EXPECT_EQ(preload.Pending(), 1);
  ASSERT_EQ(failures.size(), 1u);
  // The message names the row, not the slot: slot 2 is area 2 / 3 = 0 and type 2 % 3 = 2, Money.
  EXPECT_NE(failures[0].find("area 0, item type Money"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("Assets/artres/Mesh/Gone.obj"), std::string::npos) << failures[0];
}

// With no loads there is no completion to end the job, so Begin has to call back itself before it
// returns.
TEST_F(ItemAssetCountTest, NoAreasIsDoneAtOnce) {
  int done = 0;
  ItemAssetPreload preload(resources, cache);
  preload.Begin(0, [&done] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(ItemInstanceAssets::areaInstanceMesh.empty());
}

// Only Low takes the normal material; Mid shares the advanced one with High.
TEST(ItemMaterialPathTest, LowDevicesTakeTheNormalMaterial) {
  ConfigPB::Item row;
  row.set_normaterialassetpath("nor.mat.json");
  row.set_advmaterialassetpath("adv.mat.json");
  EXPECT_EQ(ItemAssetPreload::MaterialPath(row, PerformanceLevel::Low), "nor.mat.json");
  EXPECT_EQ(ItemAssetPreload::MaterialPath(row, PerformanceLevel::Mid), "adv.mat.json");
  EXPECT_EQ(ItemAssetPreload::MaterialPath(row, PerformanceLevel::High), "adv.mat.json");
}

// ---- Real loads of the shipped item art ----

google::protobuf::RepeatedPtrField<ConfigPB::Item> ShippedItemRows() {
  ConfigPB::Table table;
  std::string error;
  const std::filesystem::path file =
      std::filesystem::path(STACKWORKS_SOURCE_DIR) / "content" / "DataTable" / "Item.json";
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns rows.
  EXPECT_TRUE(game::TableTool::CompileFiles({file}, &table, &error)) << error;
  // Returned by value: the rows are copied out of the local table before it is destroyed.
  return table.item();
}

class ShippedItemArtTest : public ::testing::TestWithParam<PerformanceLevel> {
 protected:
  void TearDown() override { ItemInstanceAssets::Clear(); }
};

// Every row of the shipped table names a mesh and a material of both qualities that load.
TEST_P(ShippedItemArtTest, EverySlotFillsFromTheShippedFiles) {
  LaunchWorld world;
  engine::RenderAssetCache cache;
  const auto rows = ShippedItemRows();
  game::DTItem items(rows);
  int done = 0;
  std::vector<std::string> failures;
  ItemAssetPreload preload(game::GameEntry::Resource(), cache);
  ASSERT_TRUE(preload.Start(
      items, GetParam(), [&done] { ++done; },
      [&failures](const std::string& e) { failures.push_back(e); }));
  // One frame must be enough to finish the loads that Start asked for.
  world.Frame();

  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(done, 1);
  const int slots = items.ItemAreaCount() * 3;
  ASSERT_EQ(static_cast<int>(ItemInstanceAssets::areaInstanceMesh.size()), slots);
  for (int slot = 0; slot < slots; ++slot) {
    // Slots run area by area with the three types inside each: slot 7 is area 2, type 1.
    const ConfigPB::Item& row = items.GetItem(slot / 3, static_cast<ConfigPB::ItemType>(slot % 3));
    const engine::Mesh* mesh = ItemInstanceAssets::MeshAt(slot);
    const engine::Material* material = ItemInstanceAssets::MaterialAt(slot);
    ASSERT_NE(mesh, nullptr) << slot;
    ASSERT_NE(material, nullptr) << slot;
    EXPECT_EQ(mesh, cache.GetMesh(row.meshassetpath()));
    // The expected material follows the level under test, so a slot filled with the other quality
    // fails.
    EXPECT_EQ(material, cache.GetMaterial(ItemAssetPreload::MaterialPath(row, GetParam())));
    EXPECT_GT(mesh->indices().size(), 0u);
  }
  // The loaded files went back to the resource manager once converted.
  EXPECT_EQ(game::GameEntry::Resource().LoadedCount(), 0u);
}

// Low loads the normal materials, Mid and High the advanced ones, so both material paths of a row
// get tried.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedItemArtTest,
                         ::testing::Values(PerformanceLevel::Low, PerformanceLevel::Mid,
                                           PerformanceLevel::High));

// A table missing a row starts nothing; a missing file stops the job with its name.
TEST(ItemArtFaultTest, MissingRowAndMissingFileAreReported) {
  LaunchWorld world;
  engine::RenderAssetCache cache;
  google::protobuf::RepeatedPtrField<ConfigPB::Item> rows = ShippedItemRows();
  rows.RemoveLast();  // the last area's money row
  {
    game::DTItem items(rows);
    std::vector<std::string> failures;
    ItemAssetPreload preload(game::GameEntry::Resource(), cache);
    // Start must refuse before it asks for any file: one failure is reported and the resource
    // manager has nothing loading.
    EXPECT_FALSE(preload.Start(
        items, PerformanceLevel::Mid, [] {},
        [&failures](const std::string& e) { failures.push_back(e); }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Money"), std::string::npos) << failures[0];
    EXPECT_EQ(game::GameEntry::Resource().LoadingCount(), 0u);
  }
  // Compiled afresh, since the first part removed a row.
  rows = ShippedItemRows();
  // The first row is area 0's NorItem, which the failure message has to name below.
  rows.Mutable(0)->set_meshassetpath("Assets/artres/Mesh/NoSuchBox.obj");
  game::DTItem items(rows);
  int done = 0;
  std::vector<std::string> failures;
  ItemAssetPreload preload(game::GameEntry::Resource(), cache);
  ASSERT_TRUE(preload.Start(
      items, PerformanceLevel::Mid, [&done] { ++done; },
      [&failures](const std::string& e) { failures.push_back(e); }));
  // More frames than the good run needs, so that a completion arriving late would still be caught.
  world.Frame(3);
  EXPECT_EQ(done, 0);
  // The other loads went on and counted; the missing mesh alone keeps the job open.
  EXPECT_EQ(preload.Pending(), 1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("NoSuchBox.obj"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("area 0, item type NorItem"), std::string::npos) << failures[0];
}

}  // namespace
