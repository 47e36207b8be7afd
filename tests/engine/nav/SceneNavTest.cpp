// Navigation seen from the scene: marks baked into a mesh, agent components walking their
// objects, path queries for other users.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/nav/NavComponents.h"
#include "engine/nav/NavFloor.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"

namespace {

using engine::GameObject;
using engine::NavMeshAgent;
using engine::NavSystem;
using engine::Scene;
using engine::Vector3;
using ::testing::HasSubstr;

// One frame at 60 Hz. The loops below count time in these, so 30 updates are half a second and 60
// are one second.
constexpr float kDt = 1.0f / 60.0f;
// What remainingDistance() reports while there is no path to measure. Infinity compares equal to
// itself, so EXPECT_EQ works on it.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Start and goal face each other across the wall at z 0, so the straight line of 12 units is
// blocked and a path has to detour.
const Vector3 kStart(-6.0f, 0.0f, 0.0f);
const Vector3 kGoal(6.0f, 0.0f, 0.0f);

// Inside the wall the scene puts across the floor's middle (x -0.5..0.5, z -3..3).
bool InsideWall(const Vector3& p) {
  // Strict comparisons leave a point on the wall's face, such as x 0.5, outside. Height is
  // ignored, so a point above the wall counts as inside.
  return std::abs(p.x) < 0.5f && std::abs(p.z) < 3.0f;
}

float Distance2D(const Vector3& a, const Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Lays out a floor and a wall but does not bake them. The tests call nav.Bake() themselves, which
// lets them check what happens before there is a mesh.
class SceneNavTest : public ::testing::Test {
 protected:
  SceneNavTest() {
    // A 20 x 10 floor made of a scaled unit cube, its top at y = 0, and a wall across it that
    // leaves 2-unit gaps at both ends.
    GameObject* floor = scene.CreateGameObject("Floor");
    // Half of the 0.2 thickness is 0.1, so a centre at -0.1 puts the top face at y 0, where the
    // agents stand.
    floor->transform()->SetPosition(Vector3(0.0f, -0.1f, 0.0f));
    floor->transform()->SetLocalScale(Vector3(20.0f, 0.2f, 10.0f));
    floor->AddComponent<engine::NavFloor>();
    GameObject* wall = scene.CreateGameObject("Wall");
    wall->transform()->SetPosition(Vector3(0.0f, 1.0f, 0.0f));
    // The size is the full extent: 1 x 2 x 6 around (0, 1, 0) covers x -0.5..0.5, y 0..2 and z
    // -3..3. InsideWall() repeats these bounds as literals, so change both together.
    wall->AddComponent<engine::NavObstacle>()->SetSize(Vector3(1.0f, 2.0f, 6.0f));
  }

  NavMeshAgent* MakeAgent(const Vector3& at) {
    GameObject* o = scene.CreateGameObject("Staff");
    // Placed before the component is added, so the agent finds its object already at the start
    // position.
    o->transform()->SetPosition(at);
    return o->AddComponent<NavMeshAgent>();
  }

  bool Arrived(const NavMeshAgent& agent) const {
    // An agent without a path reports an infinite distance, so it fails the second test and does
    // not pass for one that has arrived.
    return !agent.pathPending() && agent.remainingDistance() < 0.1f;
  }

  // Frames until the agent has arrived; false after `seconds`. The object never enters the wall.
  bool RunUntilArrived(NavMeshAgent& agent, float seconds = 30.0f) {
    // 30 seconds come to about 1800 frames. The update runs before the arrival check, so a
    // destination set just before the call gets at least one frame of processing.
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      nav.Update(kDt);
      EXPECT_FALSE(InsideWall(agent.transform()->position())) << "frame " << i;
      if (Arrived(agent)) return true;
    }
    return false;
  }

  // Members are destroyed in reverse order, so the scene and its agents go while the nav system
  // still exists. Keep this order.
  NavSystem nav;  // before the scene: agents join it when enabled
  Scene scene{"nav"};
};

TEST_F(SceneNavTest, AgentWalksAroundTheBakedObstacleToItsDestination) {
  ASSERT_TRUE(nav.Bake(scene));
  NavMeshAgent* agent = MakeAgent(kStart);
  ASSERT_TRUE(agent->SetDestination(kGoal));
  EXPECT_TRUE(agent->pathPending());
  EXPECT_EQ(agent->remainingDistance(), kInf);
  EXPECT_FALSE(agent->hasPath());

  // Until the crowd has a path the remaining distance stays infinite; then it is the way
  // around the wall, longer than the straight line.
  int frames = 0;
  // The cap of 10 frames turns an agent that never gets its path into a failure at the next
  // assertion instead of an endless loop.
  while (agent->pathPending() && frames < 10) {
    EXPECT_EQ(agent->remainingDistance(), kInf);
    nav.Update(kDt);
    ++frames;
  }
  ASSERT_FALSE(agent->pathPending());
  EXPECT_TRUE(agent->hasPath());
  // Even a path touching the wall's corners at (-0.5, 3) and (0.5, 3) measures 2 * hypot(5.5, 3) +
  // 1, about 13.5. The upper bound leaves room for clearance but rejects a needlessly wide detour.
  EXPECT_GT(agent->remainingDistance(), 13.0f);
  EXPECT_LT(agent->remainingDistance(), 16.0f);

  ASSERT_TRUE(RunUntilArrived(*agent));
  EXPECT_LT(Distance2D(agent->transform()->position(), kGoal), 0.1f);
  // Arriving does not clear the path, so hasPath() cannot serve as an arrival test; Arrived()
  // looks at the distance instead.
  EXPECT_TRUE(agent->hasPath());
  // It turned from its start heading (+z) to walk east.
  const float yaw = agent->transform()->eulerAngles().y;
  // East is 90 degrees. The last leg slants back from the wall's end: from about (0.5, 3) to (6,
  // 0) it heads near 119 degrees, or near 61 from the other end, hence the wide range.
  EXPECT_GT(yaw, 45.0f);
  EXPECT_LT(yaw, 135.0f);
}

TEST_F(SceneNavTest, DisabledAgentLeavesTheCrowdAndDoesNotMoveItsObject) {
  ASSERT_TRUE(nav.Bake(scene));
  NavMeshAgent* agent = MakeAgent(kStart);
  ASSERT_TRUE(agent->SetDestination(kGoal));
  for (int i = 0; i < 30; ++i) nav.Update(kDt);
  const Vector3 stoppedAt = agent->transform()->position();
  // Without this check an agent that had not moved at all would also pass the standstill test
  // below.
  ASSERT_GT(Distance2D(stoppedAt, kStart), 0.2f);  // it was walking

  agent->SetEnabled(false);
  EXPECT_FALSE(agent->pathPending());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), kInf);
  // A disabled agent refuses a destination outright, unlike an enabled one without a mesh, which
  // accepts it and stays pending.
  EXPECT_FALSE(agent->SetDestination(kGoal));
  for (int i = 0; i < 60; ++i) nav.Update(kDt);
  // Exact equality on purpose: during a whole second of updates nothing may write to the
  // transform.
  EXPECT_EQ(agent->transform()->position(), stoppedAt);

  // Moved while disabled, it starts from there when enabled again, without its old path.
  const Vector3 seat(-6.0f, 0.0f, -4.0f);
  // This spot is 4 units from kStart, so an agent that came back at its old crowd position would
  // miss the 0.05 tolerance.
  agent->transform()->SetPosition(seat);
  agent->SetEnabled(true);
  nav.Update(kDt);
  EXPECT_LT(Distance2D(agent->transform()->position(), seat), 0.05f);
  EXPECT_FALSE(agent->hasPath());
  ASSERT_TRUE(agent->SetDestination(kGoal));
  EXPECT_TRUE(RunUntilArrived(*agent));
}

TEST_F(SceneNavTest, DestinationAskedBeforeTheBakeIsWalkedOnceThereIsAMesh) {
  NavMeshAgent* agent = MakeAgent(kStart);
  ASSERT_TRUE(agent->SetDestination(kGoal));
  for (int i = 0; i < 10; ++i) nav.Update(kDt);
  // The request is kept, not refused, while there is no mesh, and the object stays exactly where
  // it was.
  EXPECT_TRUE(agent->pathPending());
  EXPECT_EQ(agent->transform()->position(), kStart);

  ASSERT_TRUE(nav.Bake(scene));
  // One second at 3.5 units per second covers at most 3.5 of the 13 or more units, so the second
  // bake falls in the middle of the walk. SetDestination() is not called again, so the goal must
  // survive it.
  for (int i = 0; i < 60; ++i) nav.Update(kDt);
  // A new bake halfway keeps the walk going.
  ASSERT_TRUE(nav.Bake(scene));
  EXPECT_TRUE(RunUntilArrived(*agent));
}

TEST_F(SceneNavTest, TransformMovedFromCodeMovesTheAgentWhichWalksOnFromThere) {
  ASSERT_TRUE(nav.Bake(scene));
  NavMeshAgent* agent = MakeAgent(kStart);
  ASSERT_TRUE(agent->SetDestination(kGoal));
  for (int i = 0; i < 20; ++i) nav.Update(kDt);
  const Vector3 placed(3.0f, 0.0f, 4.0f);  // past the wall already
  agent->transform()->SetPosition(placed);
  nav.Update(kDt);
  // One frame of walking adds at most about 0.06 units (3.5 / 60), so 0.2 accepts that step but
  // not a snap back to the old position.
  EXPECT_LT(Distance2D(agent->transform()->position(), placed), 0.2f);
  // From (3, 0, 4) the goal is hypot(3, 4) = 5 units away, about 1.4 seconds at full speed. The
  // way from kStart would take nearly 4, so the 3-second limit also shows where the walk resumed.
  ASSERT_TRUE(RunUntilArrived(*agent, 3.0f));  // about 5 units at 3.5 per second
}

TEST_F(SceneNavTest, PathQueryGoesAroundTheObstacle) {
  // Starts with a dummy corner so that the empty check shows a failed query clears its output.
  std::vector<Vector3> corners{Vector3(1.0f)};
  EXPECT_EQ(nav.FindPath(kStart, kGoal, corners), engine::NavPathStatus::NoPath);
  EXPECT_TRUE(corners.empty());

  ASSERT_TRUE(nav.Bake(scene));
  ASSERT_EQ(nav.FindPath(kStart, kGoal, corners), engine::NavPathStatus::Complete);
  // The start, the goal and at least one turning point; two corners would mean a straight line
  // through the wall.
  ASSERT_GE(corners.size(), 3u);
  EXPECT_LT(Distance2D(corners.front(), kStart), 0.05f);
  EXPECT_LT(Distance2D(corners.back(), kGoal), 0.05f);
  for (size_t i = 1; i < corners.size(); ++i)
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
      EXPECT_FALSE(InsideWall(glm::mix(corners[i - 1], corners[i], t))) << "segment " << i;
  Vector3 nearest;
  // Half a unit above the floor is near enough to snap to the mesh; x 40 lies 30 units beyond the
  // floor's edge.
  EXPECT_TRUE(nav.SamplePosition(Vector3(2.0f, 0.5f, 2.0f), nearest));
  EXPECT_FALSE(nav.SamplePosition(Vector3(40.0f, 0.0f, 0.0f), nearest));
}

TEST_F(SceneNavTest, BakeWithoutActiveFloorFailsNamingTheSceneAndKeepsTheMesh) {
  ASSERT_TRUE(nav.Bake(scene));
  // Marks on an inactive object do not count, so the scene now has a wall but no floor.
  scene.Find("Floor")->SetActive(false);
  EXPECT_FALSE(NavSystem::HasFloorMarks(scene));
  std::string error;
  EXPECT_FALSE(nav.Bake(scene, &error));
  EXPECT_THAT(error, HasSubstr("scene 'nav'"));
  EXPECT_THAT(error, HasSubstr("NavFloor"));
  // The failed bake leaves the earlier mesh in use, so the query below still finds a complete
  // path.
  EXPECT_TRUE(nav.HasMesh());
  std::vector<Vector3> corners;
  EXPECT_EQ(nav.FindPath(kStart, kGoal, corners), engine::NavPathStatus::Complete);
}

// ---- scene files ----------------------------------------------------------------------------

class NavSceneFileTest : public ::testing::Test {
 protected:
  // Parse() looks up component types in this registry, so they have to be registered before a test
  // parses anything.
  NavSceneFileTest() { engine::RegisterNavComponents(registry); }

  engine::PrefabLoadResult Parse(const std::string& objects) {
    // Callers pass just the array's contents; the enclosing object and brackets are added here.
    return engine::Prefab::Parse(R"({"objects": [)" + objects + "]}", "level.json", registry);
  }

  engine::ComponentRegistry registry;
  NavSystem nav;
  Scene scene{"level"};
};

TEST_F(NavSceneFileTest, MarksAndAgentSettingsComeFromTheFile) {
  const engine::PrefabLoadResult loaded = Parse(R"(
      {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "NavFloor", "size": [20, 1, 10]}]},
      {"name": "Block", "transform": {"position": [2, 0, 0], "rotation": [0, 90, 0]},
       "components": [{"type": "NavObstacle", "center": [0, 1, 0], "size": [4, 2, 1]}]},
      {"name": "Staff", "transform": {"position": [-5, 0, 0]},
       "components": [{"type": "NavMeshAgent", "speed": 4, "acceleration": 20,
                       "stoppingDistance": 0.5, "radius": 0.3, "height": 1.8,
                       "angularSpeed": 360, "updateRotation": false}]})");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  ASSERT_TRUE(scene.Populate(*loaded.prefab));

  engine::NavBuildInput input;
  NavSystem::CollectMarks(scene, input);
  ASSERT_EQ(input.floorBoxes.size(), 1u);
  // Sizes in the file are full extents and the build input holds halves: [20, 1, 10] becomes (10,
  // 0.5, 5).
  EXPECT_EQ(input.floorBoxes[0].halfExtents, Vector3(10.0f, 0.5f, 5.0f));
  ASSERT_EQ(input.obstacles.size(), 1u);
  // The object's position (2, 0, 0) plus the local centre (0, 1, 0); a turn about y leaves that
  // offset unchanged.
  EXPECT_LT(glm::distance(input.obstacles[0].center, Vector3(2.0f, 1.0f, 0.0f)), 1e-5f);
  // The extents stay in the box's own axes. The 90-degree turn is carried by yawDegrees and does
  // not swap x and z.
  EXPECT_EQ(input.obstacles[0].halfExtents, Vector3(2.0f, 1.0f, 0.5f));
  EXPECT_NEAR(input.obstacles[0].yawDegrees, 90.0f, 1e-3f);

  const NavMeshAgent* agent = scene.Find("Staff")->GetComponent<NavMeshAgent>();
  EXPECT_EQ(agent->speed(), 4.0f);
  EXPECT_EQ(agent->acceleration(), 20.0f);
  EXPECT_EQ(agent->stoppingDistance(), 0.5f);
  EXPECT_EQ(agent->radius(), 0.3f);
  EXPECT_EQ(agent->height(), 1.8f);
  EXPECT_EQ(agent->angularSpeed(), 360.0f);
  EXPECT_FALSE(agent->updateRotation());
  // Populating the scene was enough for the agent to join the nav system.
  EXPECT_EQ(nav.AgentCount(), 1u);
  ASSERT_TRUE(nav.Bake(scene));
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavSceneFileTest, BadValuesNameTheField) {
  // Two numbers out of range, a negative size component and a misspelt key, which is reported
  // under the spelling used in the file.
  const struct {
    const char* component;
    const char* field;
  } cases[] = {
      {R"({"type": "NavMeshAgent", "speed": -1})", "NavMeshAgent.speed"},
      {R"({"type": "NavMeshAgent", "radius": 0})", "NavMeshAgent.radius"},
      {R"({"type": "NavFloor", "size": [1, -1, 1]})", "NavFloor.size"},
      {R"({"type": "NavObstacle", "sise": [1, 1, 1]})", "NavObstacle.sise"},
  };
  for (const auto& c : cases) {
    const engine::PrefabLoadResult loaded =
        Parse(std::string(R"({"name": "Thing", "components": [)") + c.component + "]}");
    // Stops the test here, since the error fields below mean something only when parsing has
    // failed.
    ASSERT_FALSE(loaded.ok()) << c.component;
    EXPECT_EQ(loaded.error.objectPath, "Thing");
    EXPECT_EQ(loaded.error.field, c.field);
  }
}

}  // namespace
