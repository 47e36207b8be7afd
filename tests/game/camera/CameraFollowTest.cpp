#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "../player/PlayerWorld.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/camera/CameraComponents.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/CameraFollowTypeChangedEvent.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"

namespace {

using engine::Vector3;
using game::CameraFollow;
using game::CameraState;
using game::InfoType;
using playertest::PlayerWorld;

// The test camera's views: Nor behind the character, Area0Hr in front of it turned round, and
// Area1Hr with a yaw of 10 degrees for the short-turn cases. Views change in 1 s, linearly.
const Vector3 kNorOffset(0.0f, 10.0f, -8.0f);
const Vector3 kNorRot(45.0f, 0.0f, 0.0f);
const Vector3 kHrOffset(2.0f, 6.0f, 6.0f);
const Vector3 kHrRot(40.0f, 180.0f, 0.0f);
const Vector3 kTurnRot(30.0f, 10.0f, 0.0f);
constexpr float kViewSeconds = 1.0f;
// The player world's walking speed (MoveSpeed 500 x 0.01).
constexpr float kWalkSpeed = 5.0f;

const char* const kCameraPrefab = R"({"objects": [ {"name": "Main Camera", "components": [
  {"type": "CameraFollow", "durationTime": 1.0, "Ease": "Linear", "listSpecialCameraInfo": [
    {"infoType": 0, "offsetPos": [0, 99, 0], "rot": [0, 0, 0]},
    {"infoType": 0, "offsetPos": [0, 10, -8], "rot": [45, 0, 0]},
    {"infoType": 1, "offsetPos": [2, 6, 6], "rot": [40, 180, 0]},
    {"infoType": 3, "offsetPos": [0, 6, -6], "rot": [30, 10, 0]}
  ]} ]} ]})";

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float SignedAngle(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees <= -180.0f) degrees += 360.0f;
  return degrees;
}

// The player world with the main camera's follow on a camera object, and a record of the
// view-changed events delivered.
class CameraWorld {
 public:
  explicit CameraWorld(bool showPlayerFirst) {
    game::RegisterCameraComponents();
    if (showPlayerFirst) world.ShowPlayer();
    CreateCamera();
    if (!showPlayerFirst) world.ShowPlayer();
    game::GameEntry::Event().Subscribe(
        game::CameraFollowTypeChangedEvent::EventId, [this](void*, const engine::GameEventArgs& e) {
          changes.push_back(static_cast<const game::CameraFollowTypeChangedEvent&>(e).currType);
        });
  }

  CameraFollow& follow() { return *m_follow; }
  game::PlayerEntityLogic& player() { return world.player(); }
  Vector3 cameraPos() { return m_follow->transform()->position(); }
  Vector3 cameraEuler() { return m_follow->transform()->eulerAngles(); }
  Vector3 playerPos() { return world.player().transform()->position(); }
  // Moves the character without telling anyone, as a push by another body would.
  void ShovePlayer(const Vector3& by) { world.player().transform()->SetPosition(playerPos() + by); }
  // Whole fixed steps of the application's physics clock.

  PlayerWorld world;
  std::vector<InfoType> changes;

 private:
  void CreateCamera() {
    engine::PrefabLoadResult loaded = engine::Prefab::Parse(kCameraPrefab, "camera.json");
    if (!loaded.ok()) throw std::runtime_error(loaded.error.ToString());
    m_prefab = loaded.prefab;
    engine::GameObject* object = game::GameEntry::Scene().PersistentScene().Instantiate(*m_prefab);
    m_follow = object->GetComponent<CameraFollow>();
  }

  std::shared_ptr<const engine::Prefab> m_prefab;
  CameraFollow* m_follow = nullptr;
};

// --- creation and placement --------------------------------------------------------------

class CameraFollowCreation : public testing::TestWithParam<bool> {};

TEST_P(CameraFollowCreation, SnapsToTheCharacterWithTheLastNormalView) {
  CameraWorld w(GetParam());
  CameraFollow& follow = w.follow();
  EXPECT_EQ(CameraFollow::Instance(), &follow);
  EXPECT_TRUE(follow.bHasPlayer);
  EXPECT_EQ(follow.playerEL.get(), &w.player());
  // The later Nor entry of the list replaced the first.
  ExpectNear(follow.currOffsetPos, kNorOffset);
  ExpectNear(w.cameraPos(), w.playerPos() + kNorOffset);
  ExpectNear(w.cameraEuler(), kNorRot);
  EXPECT_EQ(follow.CurrInfoType, InfoType::Nor);
  EXPECT_EQ(follow.cameraState, CameraState::FollowPlayer);
}

INSTANTIATE_TEST_SUITE_P(PlayerShownBeforeOrAfter, CameraFollowCreation, testing::Bool(),
                         [](const auto& info) {
                           return info.param ? "PlayerFirst" : "CameraFirst";
                         });

TEST(CameraFollowChase, StandsStillBeforeTheFirstMoveAndPlacementsSnap) {
  CameraWorld w(false);
  const Vector3 snapped = w.cameraPos();
  w.ShovePlayer(Vector3(3.0f, 0.0f, 0.0f));
  w.world.RunSeconds(1.0);
  EXPECT_FLOAT_EQ(w.follow().moveSpeed, 0.0f);
  ExpectNear(w.cameraPos(), snapped);

  // An unlock point moving the character off its position.
  const Vector3 placed(7.0f, 0.0f, -4.0f);
  w.world.gamePlay().RefreshPlayerPos(placed);
  ExpectNear(w.cameraPos(), placed + kNorOffset);
  ExpectNear(w.cameraEuler(), kNorRot);
}

TEST(CameraFollowChase, SpeedRampsToWalkingAndDownToADrift) {
  CameraWorld w(false);
  w.player().RefreshMoveDir(engine::Vector2(1.0f, 0.0f), false);
  w.world.RunSeconds(0.25);
  const float halfWay = w.follow().moveSpeed;
  EXPECT_GT(halfWay, 0.0f);
  EXPECT_LT(halfWay, kWalkSpeed);
  w.world.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(w.follow().moveSpeed, kWalkSpeed);
  EXPECT_FALSE(w.follow().tweenRefreshMoveSpeed.IsActive());
  // Catching up at walking speed, the camera lags behind the walking character.
  const float lag = glm::length(w.playerPos() + kNorOffset - w.cameraPos());
  EXPECT_GT(lag, 0.05f);

  w.player().StopMove(false);
  w.world.RunSeconds(0.6);
  EXPECT_FLOAT_EQ(w.follow().moveSpeed, CameraFollow::kStopMoveSpeed);
  w.world.RunSeconds(10.0);
  ExpectNear(w.cameraPos(), w.playerPos() + kNorOffset);
}

TEST(CameraFollowChase, AStepMovesAtMostTheChaseSpeedTimesThePhysicsStep) {
  CameraWorld w(false);
  w.follow().moveSpeed = 2.0f;
  const Vector3 before = w.cameraPos();
  w.ShovePlayer(Vector3(0.0f, 0.0f, 10.0f));
  constexpr float kStep = 0.02f;
  for (int i = 0; i < 5; ++i) w.follow().FixedUpdate(kStep);
  EXPECT_NEAR(glm::length(w.cameraPos() - before), 5 * kStep * 2.0f, 1e-4f);
  // The last step stops on the target rather than passing it.
  w.follow().moveSpeed = 1000.0f;
  w.follow().FixedUpdate(kStep);
  ExpectNear(w.cameraPos(), w.playerPos() + kNorOffset, 1e-4f);
}

// In the tutorial the camera chases after all updates at 3.5 units a second of frame time,
// and not in the physics steps.
TEST(CameraFollowChase, InTheTutorialFollowsByFrameTime) {
  CameraWorld w(false);
  w.follow().moveSpeed = 100.0f;  // would close the gap at once in a physics step
  w.player().InGuide = true;
  const Vector3 before = w.cameraPos();
  w.ShovePlayer(Vector3(10.0f, 0.0f, 0.0f));
  w.world.RunFrames(6);
  const float moved = glm::length(w.cameraPos() - before);
  EXPECT_NEAR(moved, 6 * (1.0f / 60.0f) * CameraFollow::kGuideFollowSpeed, 1e-3f);
}

// --- view changes --------------------------------------------------------------------------

TEST(CameraFollowView, ACompletedChangeReachesTheViewAndIsReportedQueued) {
  CameraWorld w(false);
  w.follow().RefreshOffsetType(InfoType::Area0Hr);
  EXPECT_EQ(w.follow().cameraState, CameraState::FollowPlayer);
  w.world.RunSeconds(kViewSeconds * 0.5);
  // Half-way, the camera rides exactly on the moving offset.
  ExpectNear(w.cameraPos(), w.playerPos() + w.follow().currOffsetPos);
  EXPECT_EQ(w.follow().CurrInfoType, InfoType::Nor);

  w.world.RunSeconds(kViewSeconds * 0.5 + 0.05);
  EXPECT_EQ(w.follow().CurrInfoType, InfoType::Area0Hr);
  ExpectNear(w.follow().currOffsetPos, kHrOffset);
  ExpectNear(w.cameraPos(), w.playerPos() + kHrOffset);
  EXPECT_NEAR(w.cameraEuler().x, kHrRot.x, 1e-2f);
  EXPECT_NEAR(SignedAngle(w.cameraEuler().y), SignedAngle(kHrRot.y), 1e-2f);
  w.world.RunFrames(2);
  EXPECT_EQ(w.changes, std::vector<InfoType>{InfoType::Area0Hr});
}

TEST(CameraFollowView, TheCompletionEventArrivesOnALaterEventPass) {
  CameraWorld w(false);
  w.follow().RefreshOffsetType(InfoType::Area0Hr);
  // Step frame by frame: in the frame where the change completes, nothing is delivered yet
  // when the fixed steps end, but it is by the end of the frame (the event pass runs later).
  int completedAt = -1;
  for (int frame = 0; frame < 120 && completedAt < 0; ++frame) {
    w.world.RunFrames(1);
    if (w.follow().CurrInfoType == InfoType::Area0Hr) completedAt = frame;
  }
  ASSERT_GE(completedAt, 0);
  EXPECT_EQ(w.changes, std::vector<InfoType>{InfoType::Area0Hr});
}

TEST(CameraFollowView, AChangeKilledHalfWayTurnsBackFromWhereTheCameraIs) {
  CameraWorld w(false);
  w.follow().RefreshOffsetType(InfoType::Area0Hr);
  w.world.RunSeconds(kViewSeconds * 0.5);
  const Vector3 shownOffset = w.cameraPos() - w.playerPos();
  ASSERT_GT(glm::length(shownOffset - kNorOffset), 1.0f);
  ASSERT_GT(glm::length(shownOffset - kHrOffset), 1.0f);

  w.follow().RefreshOffsetType(InfoType::Nor);  // the player stepped off the desk
  ExpectNear(w.follow().currOffsetPos, shownOffset);
  w.world.RunFrames(1);
  // The camera goes on from there, with no jump.
  EXPECT_LT(glm::length(w.cameraPos() - w.playerPos() - shownOffset), 0.3f);

  w.world.RunSeconds(kViewSeconds + 0.1);
  ExpectNear(w.cameraPos(), w.playerPos() + kNorOffset);
  EXPECT_EQ(w.follow().CurrInfoType, InfoType::Nor);
  EXPECT_EQ(w.changes, std::vector<InfoType>{InfoType::Nor});
}

TEST(CameraFollowView, AnUnknownViewLeavesTheCameraAsItIs) {
  CameraWorld w(false);
  w.follow().RefreshOffsetType(InfoType::Area2Manger);
  w.world.RunSeconds(kViewSeconds + 0.1);
  ExpectNear(w.cameraPos(), w.playerPos() + kNorOffset);
  EXPECT_TRUE(w.changes.empty());
}

// --- tutorial flights ----------------------------------------------------------------------

TEST(CameraFollowFlight, FlyingAwayStopsFollowingUntilCalledBack) {
  CameraWorld w(false);
  int arrived = 0;
  const Vector3 target(30.0f, 12.0f, 5.0f);
  w.follow().MoveToTargetPos(target, Vector3(60.0f, 90.0f, 0.0f), 0.5f, engine::Ease::Linear,
                             [&] { ++arrived; });
  EXPECT_EQ(w.follow().cameraState, CameraState::MoveToTarget);
  w.player().RefreshMoveDir(engine::Vector2(0.0f, 1.0f), false);
  w.world.RunSeconds(1.0);
  w.player().StopMove(false);
  w.world.RunSeconds(1.0);
  EXPECT_EQ(arrived, 1);
  ExpectNear(w.cameraPos(), target);
  ExpectNear(w.cameraEuler(), Vector3(60.0f, 90.0f, 0.0f), 1e-2f);
  EXPECT_EQ(w.follow().cameraState, CameraState::MoveToTarget);
  EXPECT_TRUE(w.changes.empty());

  std::vector<std::string> order;
  w.follow().MoveToFollowPlayer(0.5f, engine::Ease::Linear, InfoType::Area0Hr, [&] {
    order.push_back(w.follow().cameraState == CameraState::FollowPlayer ? "back" : "early");
    order.push_back(w.follow().CurrInfoType == InfoType::Nor ? "old view" : "new view");
  });
  EXPECT_EQ(w.follow().cameraState, CameraState::MoveToPlayer);
  w.world.RunSeconds(0.6);
  EXPECT_EQ(order, (std::vector<std::string>{"back", "old view"}));
  EXPECT_EQ(w.follow().CurrInfoType, InfoType::Area0Hr);
  ExpectNear(w.cameraPos(), w.playerPos() + kHrOffset);
  w.world.RunFrames(1);
  EXPECT_EQ(w.changes, std::vector<InfoType>{InfoType::Area0Hr});
}

struct TurnCase {
  const char* name;
  float cameraYaw;  // where the flight away left the camera
  float turn;       // degrees the flight back turns to the view's yaw of 10
};

void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << c.name;
}

class CameraFollowTurn : public testing::TestWithParam<TurnCase> {};

TEST_P(CameraFollowTurn, FlyingBackTurnsTheShortWay) {
  const TurnCase& c = GetParam();
  CameraWorld w(false);
  w.follow().MoveToTargetPos(w.cameraPos(), Vector3(30.0f, c.cameraYaw, 0.0f), 0.1f,
                             engine::Ease::Linear, nullptr);
  w.world.RunSeconds(0.2);
  ASSERT_NEAR(SignedAngle(w.cameraEuler().y - c.cameraYaw), 0.0f, 1e-2f);

  w.follow().MoveToFollowPlayer(1.0f, engine::Ease::Linear, InfoType::Area1Hr, nullptr);
  // The yaw the camera shows, step by step, summed as the turn it made.
  float turned = 0.0f;
  float last = w.cameraEuler().y;
  for (int frame = 0; frame < 80; ++frame) {
    w.world.RunFrames(1);
    const float now = w.cameraEuler().y;
    turned += std::fabs(SignedAngle(now - last));
    last = now;
  }
  EXPECT_NEAR(turned, c.turn, 0.1f);
  EXPECT_NEAR(SignedAngle(w.cameraEuler().y - kTurnRot.y), 0.0f, 1e-2f);
  EXPECT_EQ(w.follow().cameraState, CameraState::FollowPlayer);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraFollowTurn,
                         testing::Values(TurnCase{"From350Turns20", 350.0f, 20.0f},
                                         TurnCase{"From200Turns170", 200.0f, 170.0f},
                                         TurnCase{"From40Turns30", 40.0f, 30.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- lifetime ------------------------------------------------------------------------------

TEST(CameraFollowLifetime, DestroyedMidChangeStopsEverything) {
  CameraWorld w(false);
  w.follow().RefreshOffsetType(InfoType::Area0Hr);
  w.player().RefreshMoveDir(engine::Vector2(1.0f, 0.0f), false);
  w.world.RunSeconds(0.3);
  engine::Scene::Destroy(w.follow().gameObject());
  w.world.RunSeconds(1.5);
  EXPECT_EQ(CameraFollow::Instance(), nullptr);
  w.player().StopMove(false);
  w.world.gamePlay().RefreshPlayerPos(Vector3(1.0f, 0.0f, 1.0f));
  w.world.RunFrames(2);
  EXPECT_TRUE(w.changes.empty());
}

}  // namespace
