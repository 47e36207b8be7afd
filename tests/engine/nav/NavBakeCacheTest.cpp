// Meshes baked ahead of time: a scene loads its baked file when it was baked from the same
// geometry and settings, and bakes at load whenever the file is missing, stale or damaged.
#include "engine/nav/NavBakeCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/nav/NavFloor.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::NavSystem;
using engine::Scene;
using engine::Vector3;

// A 20 x 10 floor with a wall across its middle; `wallZ` moves the wall.
void BuildScene(Scene& scene, float wallZ = 0.0f) {
  GameObject* floor = scene.CreateGameObject("Floor");
  // The slab is 0.2 thick, so a centre at -0.1 puts its top at y = 0, the height of the path's end
  // points.
  floor->transform()->SetPosition(Vector3(0.0f, -0.1f, 0.0f));
  floor->transform()->SetLocalScale(Vector3(20.0f, 0.2f, 10.0f));
  floor->AddComponent<engine::NavFloor>();
  GameObject* wall = scene.CreateGameObject("Wall");
  wall->transform()->SetPosition(Vector3(0.0f, 1.0f, wallZ));
  // The wall is 6 long on a floor 10 deep. At wallZ 0 it covers z from -3 to 3 and leaves 2 free
  // at each end; at 1.5 it covers -1.5 to 4.5, which leaves 3.5 at one end and 0.5 at the other.
  wall->AddComponent<engine::NavObstacle>()->SetSize(Vector3(1.0f, 2.0f, 6.0f));
}

// Both ends lie on z = 0, so the straight line between them meets the wall and the path has to
// bend round it. The tests take an empty result as no path.
std::vector<Vector3> PathAcross(NavSystem& nav) {
  std::vector<Vector3> corners;
  nav.FindPath(Vector3(-6, 0, 0), Vector3(6, 0, 0), corners);
  return corners;
}

class NavBakeCacheTest : public ::testing::Test {
 protected:
  // Bakes the scene at load and writes its file into the folder.
  void WriteBaked() {
    // No folder is set on this system, so its mesh comes from baking the scene, not from an
    // earlier file.
    NavSystem baker;
    Scene scene{"hall"};
    BuildScene(scene);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(baker.Bake(scene));
    std::string error;
    ASSERT_TRUE(baker.WriteBakedMesh(dir.path(), &error)) << error;
    // Kept so that a test can compare the path on a loaded mesh with the path on the mesh the file
    // was written from.
    bakedPath = PathAcross(baker);
  }

  testsupport::TempDir dir{"stackworks-nav-bake"};
  std::vector<Vector3> bakedPath;
};

TEST_F(NavBakeCacheTest, ASceneLoadsItsBakedMeshAndWalksAsTheBakeAtLoad) {
  WriteBaked();
  // A fresh system, so that only the file connects it with the bake. The scene has to have the
  // same name, "hall", because the file is found by folder and scene name.
  NavSystem nav;
  nav.SetBakedMeshDir(dir.path());
  Scene scene{"hall"};
  BuildScene(scene);
  ASSERT_TRUE(nav.Bake(scene));
  EXPECT_TRUE(nav.MeshLoadedFromFile());
  // Without this check two empty paths would compare as equal.
  ASSERT_FALSE(bakedPath.empty());
  const std::vector<Vector3> path = PathAcross(nav);
  ASSERT_EQ(path.size(), bakedPath.size());
  for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(path[i], bakedPath[i]) << "corner " << i;
}

TEST_F(NavBakeCacheTest, AMissingStaleOrDamagedFileIsBakedAtLoadInstead) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& file)> spoil;
    float wallZ;  // moved geometry makes the file stale
  };
  // In the stale case the file stays whole and only the scene differs; in the others the scene
  // matches and the file is at fault.
  const Case cases[] = {
      {"missing", [](const auto& file) { std::filesystem::remove(file); }, 0.0f},
      {"stale: the wall moved", [](const auto&) {}, 1.5f},
      {"truncated",
       [](const auto& file) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
       },
       0.0f},
      {"a flipped byte in the tile",
       [](const auto& file) {
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         // Overwrites a single byte in place. The file keeps its length, so the damage can't be
         // told from the size.
         f.seekp(200);
         f.put('\x5a');
       },
       0.0f},
      {"foreign bytes",
       [](const auto& file) { std::ofstream(file, std::ios::trunc) << "not a mesh at all"; }, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes a good file again for each case, since the one before may have removed or damaged it.
    WriteBaked();
    c.spoil(engine::NavBakeCache::FileFor(dir.path(), "hall"));
    NavSystem nav;
    nav.SetBakedMeshDir(dir.path());
    Scene scene{"hall"};
    BuildScene(scene, c.wallZ);
    // An unusable file must not make Bake fail. The next checks show that the mesh didn't come
    // from the file and can still be walked.
    ASSERT_TRUE(nav.Bake(scene));
    EXPECT_FALSE(nav.MeshLoadedFromFile());
    EXPECT_FALSE(PathAcross(nav).empty());
  }
}

TEST(NavBakeCacheKey, ChangesWithEveryNumberOfTheInputAndTheSettings) {
  engine::NavBuildInput input;
  input.floorBoxes.push_back({{0, 0, 0}, {10, 0.05f, 5}, 0});
  input.obstacles.push_back({{0, 1, 0}, {0.5f, 1, 3}, 0});
  const engine::NavBuildSettings settings;
  const auto key = engine::NavBakeCache::Key(input, settings);
  // The same input has to give the same key each time, or no file would ever match its scene.
  EXPECT_EQ(engine::NavBakeCache::Key(input, settings), key);

  // Each variant starts as a copy and changes one number, so an unequal key can only come from
  // that number.
  engine::NavBuildInput turned = input;
  turned.obstacles[0].yawDegrees = 10;
  engine::NavBuildInput moved = input;
  // The same box listed as an obstacle instead of a floor box.
  engine::NavBuildInput swapped;
  // The boxes keep their numbers and only trade lists, so the key has to tell a floor box from an
  // obstacle.
  swapped.floorBoxes = input.obstacles;
  swapped.obstacles = input.floorBoxes;
  moved.floorBoxes[0].center.x = 0.01f;
  engine::NavBuildSettings wider = settings;
  wider.agentRadius += 0.1f;
  EXPECT_NE(engine::NavBakeCache::Key(turned, settings), key);
  EXPECT_NE(engine::NavBakeCache::Key(moved, settings), key);
  EXPECT_NE(engine::NavBakeCache::Key(swapped, settings), key);
  EXPECT_NE(engine::NavBakeCache::Key(input, wider), key);
}

}  // namespace
