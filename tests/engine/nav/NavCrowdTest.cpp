#include "engine/nav/NavCrowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NavTestScene.h"
#include "engine/nav/NavQuery.h"

using engine::kNoNavAgent;
using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavCrowdSettings;
using engine::NavMesh;
using engine::NavQuery;
using engine::Vector3;

namespace {

constexpr float kDt = 1.0f / 60.0f;

float Distance2D(const Vector3& a, const Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

class NavCrowdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = navtest::BuildOrNull(navtest::WallScene());
    ASSERT_NE(mesh, nullptr);
    crowd = std::make_unique<NavCrowd>(*mesh);
  }

  NavAgentId Spawn(const Vector3& at, float stoppingDistance = 0.0f) {
    NavAgentParams params;
    params.stoppingDistance = stoppingDistance;
    return crowd->AddAgent(at, params);
  }

  bool Arrived(NavAgentId id) const {
    return !crowd->PathPending(id) && crowd->HasPath(id) &&
           crowd->RemainingDistance(id) <= crowd->Params(id).stoppingDistance + 1e-4f &&
           crowd->Velocity(id) == Vector3(0.0f);
  }

  // Steps the crowd until `id` has arrived; false when it has not within `seconds`.
  bool RunUntilArrived(NavAgentId id, float seconds = 30.0f) {
    for (int step = 0; step < static_cast<int>(seconds / kDt); ++step) {
      crowd->Update(kDt);
      if (Arrived(id)) return true;
    }
    return false;
  }

  void Run(int steps) {
    for (int i = 0; i < steps; ++i) crowd->Update(kDt);
  }

  std::unique_ptr<NavMesh> mesh;
  std::unique_ptr<NavCrowd> crowd;
};

TEST_F(NavCrowdTest, AgentWalksAroundTheWallAndStopsWithinItsStoppingDistance) {
  const Vector3 target(6, 0, 0);
  const NavAgentId id = Spawn({-6, 0, 0}, 0.5f);
  ASSERT_NE(id, kNoNavAgent);
  EXPECT_TRUE(std::isinf(crowd->RemainingDistance(id)));
  EXPECT_FALSE(crowd->PathPending(id));
  EXPECT_FALSE(crowd->HasPath(id));

  ASSERT_TRUE(crowd->SetDestination(id, target));
  EXPECT_TRUE(crowd->PathPending(id));
  EXPECT_FALSE(crowd->HasPath(id));
  EXPECT_TRUE(std::isinf(crowd->RemainingDistance(id)));

  int pendingSteps = 0;
  float widest = 0.0f;
  std::vector<float> remaining;
  bool arrived = false;
  for (int step = 0; step < 30 * 60 && !arrived; ++step) {
    crowd->Update(kDt);
    const Vector3 p = crowd->Position(id);
    ASSERT_FALSE(navtest::InsideWall(p)) << "step " << step << " at " << p.x << ", " << p.z;
    widest = std::max(widest, std::abs(p.z));
    if (crowd->PathPending(id)) {
      ++pendingSteps;
      EXPECT_TRUE(std::isinf(crowd->RemainingDistance(id)));
      continue;
    }
    remaining.push_back(crowd->RemainingDistance(id));
    arrived = Arrived(id);
  }
  ASSERT_TRUE(arrived);
  EXPECT_LE(pendingSteps, 5);
  EXPECT_GT(widest, navtest::kWallHalfZ);  // it went round the end of the wall

  ASSERT_GT(remaining.size(), 60u);
  EXPECT_GT(remaining.front(), 12.0f);  // measured along the path, not straight through
  for (std::size_t i = 1; i < remaining.size(); ++i) {
    ASSERT_LE(remaining[i], remaining[i - 1] + 0.02f) << "step " << i;
  }
  EXPECT_LE(remaining.back(), 0.5f);
  EXPECT_LE(Distance2D(crowd->Position(id), target), 0.5f + 0.01f);

  // Standing still from now on: no creeping, no jitter.
  const Vector3 rest = crowd->Position(id);
  Run(120);
  EXPECT_EQ(crowd->Position(id), rest);
  EXPECT_EQ(crowd->Velocity(id), Vector3(0.0f));
  EXPECT_LE(crowd->RemainingDistance(id), 0.5f);
  EXPECT_TRUE(crowd->HasPath(id));
}

TEST_F(NavCrowdTest, StoppingDistanceDecidesWhereTheAgentStops) {
  const Vector3 target(-2, 0, 3);
  for (float stopping : {0.0f, 0.5f, 2.0f}) {
    const NavAgentId id = Spawn({-8, 0, -3}, stopping);
    ASSERT_TRUE(crowd->SetDestination(id, target));
    ASSERT_TRUE(RunUntilArrived(id)) << "stopping distance " << stopping;
    const float left = Distance2D(crowd->Position(id), target);
    EXPECT_LE(crowd->RemainingDistance(id), stopping + 1e-4f) << stopping;
    EXPECT_LE(left, stopping + 0.01f) << stopping;
    if (stopping == 0.0f) {
      EXPECT_EQ(crowd->RemainingDistance(id), 0.0f);
      EXPECT_LT(left, 1e-3f);
    } else {
      EXPECT_GT(left, stopping - 0.25f) << "stopped well short of the stopping distance";
    }
    crowd->RemoveAgent(id);
  }
}

TEST_F(NavCrowdTest, DestinationsAreSnappedOntoTheMeshOrRefused) {
  struct Case {
    const char* name;
    Vector3 point;
    bool accepted;
  };
  const Case cases[] = {
      {"open floor", {5, 0, 2}, true},
      {"inside the wall", {0, 0, 0}, true},  // snapped beside it
      {"beyond the floor", {30, 0, 0}, false},
      {"far above the floor", {5, 20, 2}, false},
      {"not a number", {std::nanf(""), 0, 0}, false},
  };
  for (const Case& c : cases) {
    const NavAgentId id = Spawn({-6, 0, 0});
    const Vector3 start = crowd->Position(id);
    EXPECT_EQ(crowd->SetDestination(id, c.point), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_FALSE(navtest::InsideWall(crowd->Destination(id))) << c.name;
      EXPECT_LT(Distance2D(crowd->Destination(id), c.point), 1.5f) << c.name;
    } else {
      Run(30);
      EXPECT_FALSE(crowd->PathPending(id)) << c.name;
      EXPECT_FALSE(crowd->HasPath(id)) << c.name;
      EXPECT_TRUE(std::isinf(crowd->RemainingDistance(id))) << c.name;
      EXPECT_EQ(crowd->Position(id), start) << c.name;
    }
    crowd->RemoveAgent(id);
  }
}

TEST_F(NavCrowdTest, DisabledAgentHoldsItsPlaceAndResumesWhenEnabled) {
  const Vector3 target(6, 0, 0);
  const NavAgentId id = Spawn({-6, 0, 0});
  ASSERT_TRUE(crowd->SetDestination(id, target));
  Run(60);
  crowd->SetEnabled(id, false);
  const Vector3 held = crowd->Position(id);
  EXPECT_GT(Distance2D(held, {-6, 0, 0}), 1.0f);  // it had got going

  Run(120);
  EXPECT_FALSE(crowd->IsEnabled(id));
  EXPECT_FALSE(crowd->IsOnNavMesh(id));
  EXPECT_EQ(crowd->Position(id), held);
  EXPECT_EQ(crowd->Velocity(id), Vector3(0.0f));
  EXPECT_FALSE(crowd->PathPending(id));
  EXPECT_FALSE(crowd->HasPath(id));
  EXPECT_TRUE(std::isinf(crowd->RemainingDistance(id)));
  EXPECT_FALSE(crowd->SetDestination(id, {-6, 0, 0}));

  crowd->SetEnabled(id, true);
  EXPECT_LT(Distance2D(crowd->Position(id), held), 1e-3f);
  EXPECT_TRUE(crowd->PathPending(id));
  ASSERT_TRUE(RunUntilArrived(id));
  EXPECT_LT(Distance2D(crowd->Position(id), target), 1e-3f);
}

TEST_F(NavCrowdTest, DisabledAgentIsNotAnObstacleForOthers) {
  const Vector3 standing(-5.5f, 0, -3.8f);
  const NavAgentId idle = Spawn(standing);
  crowd->SetEnabled(idle, false);
  const NavAgentId walker = Spawn({-8, 0, -3.8f});
  ASSERT_TRUE(crowd->SetDestination(walker, {-3, 0, -3.8f}));
  float closest = 1e9f;
  for (int step = 0; step < 600 && !Arrived(walker); ++step) {
    crowd->Update(kDt);
    closest = std::min(closest, Distance2D(crowd->Position(walker), standing));
  }
  EXPECT_TRUE(Arrived(walker));
  EXPECT_LT(closest, 0.2f);  // walked straight through the spot
  EXPECT_EQ(crowd->Position(idle), standing);
}

TEST_F(NavCrowdTest, ResetStopAndWarp) {
  const Vector3 target(6, 0, 0);
  const NavAgentId id = Spawn({-6, 0, 0});
  ASSERT_TRUE(crowd->SetDestination(id, target));
  Run(30);

  // Stopped: keeps its path, does not move.
  crowd->SetStopped(id, true);
  EXPECT_TRUE(crowd->IsStopped(id));
  EXPECT_EQ(crowd->Velocity(id), Vector3(0.0f));
  const Vector3 stoppedAt = crowd->Position(id);
  Run(60);
  EXPECT_EQ(crowd->Position(id), stoppedAt);
  EXPECT_TRUE(crowd->HasPath(id));
  EXPECT_FALSE(std::isinf(crowd->RemainingDistance(id)));
  crowd->SetStopped(id, false);
  Run(30);
  EXPECT_GT(Distance2D(crowd->Position(id), stoppedAt), 0.5f);

  // Reset: the path is gone and the agent stays put.
  crowd->ResetPath(id);
  EXPECT_FALSE(crowd->HasPath(id));
  EXPECT_TRUE(std::isinf(crowd->RemainingDistance(id)));
  const Vector3 resetAt = crowd->Position(id);
  Run(60);
  EXPECT_LT(Distance2D(crowd->Position(id), resetAt), 0.3f);  // only the remaining momentum
  EXPECT_EQ(crowd->Velocity(id), Vector3(0.0f));

  // Warp: jumps and forgets any path; off the mesh it is refused as a place to stand.
  ASSERT_TRUE(crowd->SetDestination(id, target));
  EXPECT_TRUE(crowd->Warp(id, {5, 0, -3}));
  EXPECT_LT(Distance2D(crowd->Position(id), {5, 0, -3}), 1e-3f);
  EXPECT_FALSE(crowd->PathPending(id));
  EXPECT_FALSE(crowd->HasPath(id));
  EXPECT_FALSE(crowd->Warp(id, {50, 0, 0}));
  EXPECT_FALSE(crowd->IsOnNavMesh(id));
  EXPECT_FALSE(crowd->SetDestination(id, target));
  EXPECT_TRUE(crowd->Warp(id, {-6, 0, 0}));
  EXPECT_TRUE(crowd->SetDestination(id, target));
  EXPECT_TRUE(RunUntilArrived(id));
}

TEST_F(NavCrowdTest, SlotsAreLimitedByCapacityAndReused) {
  EXPECT_EQ(crowd->Capacity(), 128);
  std::vector<NavAgentId> ids;
  for (int i = 0; i < 128; ++i) {
    const NavAgentId id = crowd->AddAgent({-9.0f + 0.14f * i, 0, 4.0f}, {}, i % 2 == 0);
    ASSERT_NE(id, kNoNavAgent) << i;
    ids.push_back(id);
  }
  EXPECT_EQ(crowd->AgentCount(), 128);
  EXPECT_EQ(crowd->AddAgent({0, 0, 4}, {}), kNoNavAgent);
  crowd->RemoveAgent(ids[7]);
  EXPECT_FALSE(crowd->IsValid(ids[7]));
  EXPECT_EQ(crowd->AddAgent({0, 0, 4}, {}), ids[7]);
  // Enabling every disabled agent fits: the crowd holds all slots at once.
  for (NavAgentId id : ids) crowd->SetEnabled(id, true);
  for (NavAgentId id : ids) EXPECT_TRUE(crowd->IsOnNavMesh(id)) << id;
}

TEST_F(NavCrowdTest, InvalidParametersAndIdsAreRefused) {
  const float nan = std::nanf("");
  const NavAgentParams bad[] = {
      {0.0f, 2.0f, 3.5f, 8.0f, 0.0f},  {0.4f, -1.0f, 3.5f, 8.0f, 0.0f},
      {0.4f, 2.0f, nan, 8.0f, 0.0f},   {0.4f, 2.0f, 3.5f, -1.0f, 0.0f},
      {0.4f, 2.0f, 3.5f, 8.0f, -0.5f},
  };
  for (const NavAgentParams& params : bad) {
    EXPECT_EQ(crowd->AddAgent({-6, 0, 0}, params), kNoNavAgent);
  }
  EXPECT_EQ(crowd->AgentCount(), 0);
  const NavAgentId id = Spawn({-6, 0, 0});
  EXPECT_FALSE(crowd->SetParams(id, bad[0]));
  EXPECT_EQ(crowd->Params(id).radius, 0.4f);
  EXPECT_FALSE(crowd->SetDestination(id + 1, {6, 0, 0}));
  EXPECT_FALSE(crowd->SetDestination(-1, {6, 0, 0}));
  EXPECT_THROW(NavCrowd(*mesh, NavCrowdSettings{0}), std::invalid_argument);
}

TEST(NavCrowd, SameInputsGiveTheSameWalk) {
  std::unique_ptr<NavMesh> mesh = navtest::BuildOrNull(navtest::WallScene());
  ASSERT_NE(mesh, nullptr);
  // Eight agents swap sides through the two gaps, meeting on the way.
  auto makeCrowd = [&mesh](std::vector<NavAgentId>& ids) {
    auto crowd = std::make_unique<NavCrowd>(*mesh);
    for (int i = 0; i < 8; ++i) {
      const float side = i % 2 == 0 ? -1.0f : 1.0f;
      const float z = -3.0f + i * 0.8f;
      NavAgentParams params;
      params.stoppingDistance = 0.3f;
      ids.push_back(crowd->AddAgent({6.0f * side, 0, z}, params));
      crowd->SetDestination(ids.back(), {-6.0f * side, 0, -z});
    }
    return crowd;
  };
  std::vector<NavAgentId> idsA;
  std::vector<NavAgentId> idsB;
  auto a = makeCrowd(idsA);
  auto b = makeCrowd(idsB);
  int arrived = 0;
  for (int step = 0; step < 60 * 60 && arrived < 8; ++step) {
    a->Update(kDt);
    b->Update(kDt);
    arrived = 0;
    for (std::size_t i = 0; i < idsA.size(); ++i) {
      ASSERT_EQ(a->Position(idsA[i]), b->Position(idsB[i])) << "step " << step;
      ASSERT_FALSE(navtest::InsideWall(a->Position(idsA[i])));
      if (!a->PathPending(idsA[i]) && a->RemainingDistance(idsA[i]) <= 0.3f) ++arrived;
    }
  }
  EXPECT_EQ(arrived, 8);
}

// Far from the destination the remaining distance comes from the corners the crowd steered by;
// near it, from a fresh search of the corridor. Both must agree with a path searched from where
// the agent stands, all the way along the walk.
TEST_F(NavCrowdTest, RemainingDistanceFollowsThePathFromWhereTheAgentStands) {
  struct Case {
    const char* name;
    Vector3 from;
    Vector3 to;
  };
  const Case cases[] = {
      {"round the end of the wall", {-6, 0, 0}, {6, 0, 0}},
      {"along one side", {-8, 0, -4}, {-1.5f, 0, 4}},
      {"through the gap and back", {-8, 0, 4}, {8, 0, -4}},
  };
  engine::NavQuery query(*mesh);
  std::vector<Vector3> corners;
  for (const Case& c : cases) {
    const NavAgentId id = Spawn(c.from, 0.3f);
    ASSERT_TRUE(crowd->SetDestination(id, c.to)) << c.name;
    int measured = 0;
    for (int step = 0; step < 30 * 60 && !Arrived(id); ++step) {
      crowd->Update(kDt);
      if (crowd->PathPending(id) || Arrived(id)) continue;
      ASSERT_EQ(query.FindPath(crowd->Position(id), crowd->Destination(id), corners),
                engine::NavPathStatus::Complete)
          << c.name;
      EXPECT_NEAR(crowd->RemainingDistance(id), NavQuery::PathLength(corners), 0.1f)
          << c.name << ", step " << step;
      ++measured;
    }
    EXPECT_TRUE(Arrived(id)) << c.name;
    EXPECT_GT(measured, 60) << c.name;
    crowd->RemoveAgent(id);
  }
}

namespace {

// A 24 x 10 floor crossed by five walls, each leaving a 2-unit gap at alternate sides: a walk
// from one end to the other turns at ten corners, more than the crowd steers by at once.
std::unique_ptr<NavMesh> ZigzagHall() {
  engine::NavBuildInput input;
  input.floorBoxes.push_back({{0.0f, -0.05f, 0.0f}, {12.0f, 0.05f, 5.0f}, 0.0f});
  for (int i = 0; i < 5; ++i) {
    const float side = i % 2 == 0 ? 1.0f : -1.0f;
    input.obstacles.push_back({{-8.0f + 4.0f * i, 1.0f, side * 1.0f}, {0.3f, 1.0f, 4.0f}, 0.0f});
  }
  return navtest::BuildOrNull(input);
}

}  // namespace

// On a winding walk the corners the crowd steers by stop short of the destination, and the
// rest of the path is the one measured when the corridor was last searched while it still
// starts at the last of them. Along the whole walk, and after the agent is sent elsewhere on
// the way, the distance must agree with a path searched from where the agent stands.
TEST(NavCrowd, RemainingDistanceOfAWindingWalkFollowsThePathFromWhereTheAgentStands) {
  struct Case {
    const char* name;
    Vector3 to;
    int resendAtStep;  // -1: never
    Vector3 resendTo;
  };
  const Case cases[] = {
      {"end to end", {11, 0, 0}, -1, {}},
      {"sent back on the way", {11, 0, 0}, 200, {-11, 0, 3}},
      {"sent further on the way", {-1, 0, -4}, 150, {11, 0, 4}},
  };
  const std::unique_ptr<NavMesh> mesh = ZigzagHall();
  ASSERT_NE(mesh, nullptr);
  engine::NavQuery query(*mesh);
  std::vector<Vector3> corners;
  for (const Case& c : cases) {
    NavCrowd crowd(*mesh);
    NavAgentParams params;
    params.stoppingDistance = 0.3f;
    const NavAgentId id = crowd.AddAgent({-11, 0, 0}, params);
    ASSERT_NE(id, kNoNavAgent) << c.name;
    ASSERT_TRUE(crowd.SetDestination(id, c.to)) << c.name;
    int measured = 0;
    int winding = 0;
    bool arrived = false;
    for (int step = 0; step < 60 * 60 && !arrived; ++step) {
      if (step == c.resendAtStep) {
        ASSERT_TRUE(crowd.SetDestination(id, c.resendTo)) << c.name;
      }
      crowd.Update(kDt);
      if (crowd.PathPending(id)) continue;
      const float remaining = crowd.RemainingDistance(id);
      arrived = remaining <= params.stoppingDistance && crowd.Velocity(id) == Vector3(0.0f);
      if (arrived) break;
      ASSERT_EQ(query.FindPath(crowd.Position(id), crowd.Destination(id), corners),
                engine::NavPathStatus::Complete)
          << c.name;
      EXPECT_NEAR(remaining, NavQuery::PathLength(corners), 0.1f) << c.name << ", step " << step;
      ++measured;
      if (corners.size() > 5) ++winding;
    }
    EXPECT_TRUE(arrived) << c.name;
    EXPECT_GT(winding, 120) << c.name;
    EXPECT_GT(measured, 240) << c.name;
  }
}

namespace {

// A 60 x 30 hall with rows of pillars: long walks across it need the crowd's path queue.
std::unique_ptr<NavMesh> PillarHall() {
  engine::NavBuildInput input;
  input.floorBoxes.push_back({{30.0f, -0.05f, 15.0f}, {30.0f, 0.05f, 15.0f}, 0.0f});
  for (int i = 0; i < 14; ++i) {
    for (int j = 0; j < 6; ++j) {
      const float yaw = (i + j) % 3 == 0 ? 30.0f : 0.0f;
      input.obstacles.push_back(
          {{3.0f + 4.0f * i, 1.0f, 3.0f + 4.5f * j}, {0.8f, 1.0f, 0.6f}, yaw});
    }
  }
  return navtest::BuildOrNull(input);
}

}  // namespace

// A crowd with nobody in it is not stepped. A search the crowd's queue was still running for an
// agent that has left goes on being stepped until the queue lets it go, so the next walker's
// path comes as soon as in a crowd that is stepped all along (here: one with a bystander far off).
TEST(NavCrowd, EmptyCrowdWalksLikeOneSteppedAllAlong) {
  std::unique_ptr<NavMesh> mesh = PillarHall();
  ASSERT_NE(mesh, nullptr);
  enum class Leave { Disabled, Removed, NotAtAll };
  struct Case {
    const char* name;
    Leave leave;
  };
  const Case cases[] = {
      {"first walker disabled while its path is searched", Leave::Disabled},
      {"first walker removed while its path is searched", Leave::Removed},
      {"first walker stays", Leave::NotAtAll},
  };
  for (const Case& c : cases) {
    NavCrowd alone(*mesh);
    NavCrowd watched(*mesh);
    const NavAgentId bystander = watched.AddAgent({58, 0, 28.5f}, {});
    ASSERT_TRUE(watched.IsOnNavMesh(bystander));
    NavCrowd* crowds[] = {&alone, &watched};
    NavAgentId first[2];
    NavAgentId second[2];
    for (int k = 0; k < 2; ++k) {
      first[k] = crowds[k]->AddAgent({1, 0, 1}, {});
      ASSERT_TRUE(crowds[k]->SetDestination(first[k], {57, 0, 27}));
    }
    for (int k = 0; k < 2; ++k) crowds[k]->Update(kDt);
    ASSERT_TRUE(alone.PathPending(first[0])) << c.name << ": the search must take the queue";
    for (int k = 0; k < 2; ++k) {
      if (c.leave == Leave::Disabled) crowds[k]->SetEnabled(first[k], false);
      if (c.leave == Leave::Removed) crowds[k]->RemoveAgent(first[k]);
    }
    for (int step = 0; step < 30; ++step) {
      for (NavCrowd* crowd : crowds) crowd->Update(kDt);
    }
    for (int k = 0; k < 2; ++k) {
      second[k] = crowds[k]->AddAgent({2, 0, 26}, {});
      ASSERT_TRUE(crowds[k]->SetDestination(second[k], {55, 0, 2}));
    }
    bool walked = false;
    for (int step = 0; step < 40 * 60; ++step) {
      for (NavCrowd* crowd : crowds) crowd->Update(kDt);
      ASSERT_EQ(alone.PathPending(second[0]), watched.PathPending(second[1]))
          << c.name << ", step " << step;
      ASSERT_EQ(alone.Position(second[0]), watched.Position(second[1]))
          << c.name << ", step " << step;
      walked = walked || alone.Position(second[0]).x > 10.0f;
    }
    EXPECT_TRUE(walked) << c.name;
  }
}

// Detour's crowd starts small and grows as more agents are enabled at once. Agents walking when
// it grows walk on along their paths, without a pause or a jump, as they would have in a crowd
// that had grown before they set off (only the wall edges about each are gathered anew).
TEST(NavCrowd, WalkersWalkOnWhenTheCrowdGrows) {
  std::unique_ptr<NavMesh> mesh = PillarHall();
  ASSERT_NE(mesh, nullptr);
  // Four walkers in lanes too far apart to meet; the rest of the room is taken by agents
  // standing at the far end.
  const float lanes[] = {1.5f, 10.0f, 18.75f, 27.5f};
  constexpr int kWalkers = 4;
  constexpr int kGrowStep = 90;
  constexpr float kStopping = 0.3f;
  struct Run {
    NavCrowd crowd;
    std::vector<NavAgentId> ids;
    std::vector<int> arrivedAt = std::vector<int>(kWalkers, -1);
    NavAgentId late = kNoNavAgent;
    explicit Run(NavMesh& m) : crowd(m) {}
  };
  Run grownFirst(*mesh);
  Run grownWalking(*mesh);
  for (Run* run : {&grownFirst, &grownWalking}) {
    run->late = run->crowd.AddAgent({58, 0, 28.5f}, {}, false);
    for (int k = 0; k < NavCrowd::kInitialRoom - kWalkers; ++k) {
      ASSERT_TRUE(run->crowd.IsOnNavMesh(run->crowd.AddAgent({58, 0, 1.0f + 2.3f * k}, {})));
    }
    for (float z : lanes) {
      NavAgentParams params;
      params.stoppingDistance = kStopping;
      run->ids.push_back(run->crowd.AddAgent({1, 0, z}, params));
      ASSERT_TRUE(run->crowd.SetDestination(run->ids.back(), {45, 0, z}));
    }
  }
  EXPECT_EQ(grownWalking.crowd.Room(), NavCrowd::kInitialRoom);
  grownFirst.crowd.SetEnabled(grownFirst.late, true);
  EXPECT_EQ(grownFirst.crowd.Room(), 2 * NavCrowd::kInitialRoom);
  std::vector<Vector3> before(kWalkers);
  for (int step = 0; step < 30 * 60; ++step) {
    if (step == kGrowStep) {
      for (int i = 0; i < kWalkers; ++i) {
        const NavAgentId id = grownWalking.ids[static_cast<std::size_t>(i)];
        ASSERT_FALSE(grownWalking.crowd.PathPending(id)) << "walker " << i;
        before[static_cast<std::size_t>(i)] = grownWalking.crowd.Position(id);
      }
      grownWalking.crowd.SetEnabled(grownWalking.late, true);
      EXPECT_EQ(grownWalking.crowd.Room(), 2 * NavCrowd::kInitialRoom);
    }
    for (Run* run : {&grownFirst, &grownWalking}) {
      run->crowd.Update(kDt);
      for (int i = 0; i < kWalkers; ++i) {
        const NavAgentId id = run->ids[static_cast<std::size_t>(i)];
        int& at = run->arrivedAt[static_cast<std::size_t>(i)];
        if (at < 0 && !run->crowd.PathPending(id) && run->crowd.RemainingDistance(id) <= kStopping)
          at = step;
      }
    }
    for (int i = 0; step >= kGrowStep && i < kWalkers; ++i) {
      const NavAgentId a = grownFirst.ids[static_cast<std::size_t>(i)];
      const NavAgentId b = grownWalking.ids[static_cast<std::size_t>(i)];
      ASSERT_FALSE(grownWalking.crowd.PathPending(b)) << "walker " << i << ", step " << step;
      if (step == kGrowStep) {
        const float moved =
            Distance2D(before[static_cast<std::size_t>(i)], grownWalking.crowd.Position(b));
        EXPECT_GT(moved, 0.0f) << "walker " << i;
        EXPECT_LT(moved, 4.0f * kDt) << "walker " << i;
      }
      ASSERT_LT(Distance2D(grownFirst.crowd.Position(a), grownWalking.crowd.Position(b)), 0.05f)
          << "walker " << i << ", step " << step;
    }
  }
  for (int i = 0; i < kWalkers; ++i) {
    const int a = grownFirst.arrivedAt[static_cast<std::size_t>(i)];
    ASSERT_GT(a, kGrowStep) << "walker " << i;
    EXPECT_NEAR(grownWalking.arrivedAt[static_cast<std::size_t>(i)], a, 0.02 * a) << "walker " << i;
  }
}

// Agents sent to places side by side (seats in a row) all reach them: the separation that keeps
// walkers apart must not hold them off their destinations while the others stand about.
TEST_F(NavCrowdTest, AgentsSentToPlacesSideBySideAllReachThem) {
  struct Case {
    const char* name;
    float radius;
    float spacing;
    int count;
  };
  const Case cases[] = {
      {"three seats a little wider than the agents", 0.3f, 0.7f, 3},
      {"four seats with room to spare", 0.3f, 1.0f, 4},
      {"two wide agents", 0.4f, 0.9f, 2},
  };
  for (const Case& c : cases) {
    std::vector<NavAgentId> ids;
    std::vector<Vector3> seats;
    for (int i = 0; i < c.count; ++i) {
      NavAgentParams params;
      params.radius = c.radius;
      ids.push_back(crowd->AddAgent({-7.0f, 0, -3.0f + 1.5f * i}, params));
      seats.push_back({4.0f + c.spacing * i, 0, 2.0f});
      ASSERT_TRUE(crowd->SetDestination(ids.back(), seats.back())) << c.name;
    }
    int arrived = 0;
    for (int step = 0; step < 30 * 60 && arrived < c.count; ++step) {
      crowd->Update(kDt);
      arrived = 0;
      for (NavAgentId id : ids) arrived += Arrived(id) ? 1 : 0;
    }
    EXPECT_EQ(arrived, c.count) << c.name;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_LT(Distance2D(crowd->Position(ids[static_cast<std::size_t>(i)]),
                           seats[static_cast<std::size_t>(i)]),
                0.05f)
          << c.name << ", agent " << i;
    }
    for (NavAgentId id : ids) crowd->RemoveAgent(id);
  }
}

// A walker alone samples no avoiding velocity, but one that meets another agent on its way
// steers round it: walkers coming head-on and a walker passing one that stands in its lane keep
// a margin between them while they pass, and every walker reaches its destination.
TEST_F(NavCrowdTest, WalkersSteerRoundAgentsTheyMeet) {
  struct Walk {
    Vector3 from;
    Vector3 to;
  };
  struct Case {
    const char* name;
    std::vector<Walk> walks;  // a walk to where it starts stands still
  };
  const Case cases[] = {
      {"head-on in one lane", {{{-8, 0, -3.8f}, {-2, 0, -3.8f}}, {{-2, 0, -3.8f}, {-8, 0, -3.8f}}}},
      {"past one standing in the lane",
       {{{-8, 0, 3.8f}, {-2, 0, 3.8f}}, {{-5, 0, 3.8f}, {-5, 0, 3.8f}}}},
  };
  for (const Case& c : cases) {
    std::vector<NavAgentId> ids;
    std::vector<bool> walking;
    for (const Walk& w : c.walks) {
      ids.push_back(Spawn(w.from));
      walking.push_back(w.from != w.to);
      if (walking.back()) {
        ASSERT_TRUE(crowd->SetDestination(ids.back(), w.to)) << c.name;
      }
    }
    const float apart = 2.0f * NavAgentParams{}.radius;
    float closest = 1e9f;
    bool allArrived = false;
    for (int step = 0; step < 20 * 60 && !allArrived; ++step) {
      crowd->Update(kDt);
      allArrived = true;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (walking[i] && !Arrived(ids[i])) allArrived = false;
        for (std::size_t j = i + 1; j < ids.size(); ++j)
          closest = std::min(closest, Distance2D(crowd->Position(ids[i]), crowd->Position(ids[j])));
      }
    }
    EXPECT_TRUE(allArrived) << c.name;
    // Steering round keeps a margin; pushed apart only on contact they would touch.
    EXPECT_GT(closest, 1.1f * apart) << c.name;
    for (NavAgentId id : ids) crowd->RemoveAgent(id);
  }
}
