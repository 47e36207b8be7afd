#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "game/camera/CameraOffsetInfo.h"
#include "game/camera/CameraState.h"
#include "game/camera/InfoType.h"

namespace game {

class PlayerEntityLogic;
class PlayerEntityOnShowEvent;
class PlayerEntityStartMoveEvent;
class PlayerEntityStopMoveEvent;
class PlayerEntityRefreshPosEvent;

// The main camera's follow: keeps the camera at an offset from the character, chasing it at a
// speed that ramps up to the walking speed when the character walks and down to a slow drift
// when it stops. Stations swing it to their own views (RefreshOffsetType) and the tutorial flies
// it away and back (MoveToTargetPos, MoveToFollowPlayer). One Instance while it exists.
//
// Scene fields:
//   { "type": "CameraFollow",
//     "listSpecialCameraInfo": [ { "infoType": 0, "offsetPos": [x, y, z], "rot": [x, y, z] } ],
//     "durationTime": 0.6, "Ease": "InOutQuad" }
// The list must hold a Nor (0) view; a later entry of a type replaces an earlier one.
class CameraFollow : public engine::Component {
 public:
  // Chase speeds: the walking speed is the player table's MoveSpeed x 0.01; standing still the
  // camera drifts at kStopMoveSpeed. Both ramps take kMoveSpeedTweenTime seconds.
  static constexpr float kStopMoveSpeed = 0.5f;
  static constexpr float kMoveSpeedTweenTime = 0.5f;
  // Chase speed of the tutorial's follow (after all updates, by frame time).
  static constexpr float kGuideFollowSpeed = 3.5f;
  // Closer than this the camera counts as in place.
  static constexpr float kArriveDistance = 0.001f;

  static CameraFollow* Instance() { return s_instance; }

  CameraFollow();
  ~CameraFollow() override;

  // Scene-set.
  std::vector<CameraOffsetInfo> listSpecialCameraInfo;
  float durationTime = 0.6f;
  engine::Ease Ease = engine::Ease::InOutQuad;

  // Built from listSpecialCameraInfo when the component is created.
  std::map<InfoType, CameraOffsetInfo> dicCameraOffsetInfo;
  engine::ObjectRef<PlayerEntityLogic> playerEL;
  bool bHasPlayer = false;
  CameraState cameraState = CameraState::FollowPlayer;
  // The view last completed.
  InfoType CurrInfoType = InfoType::Nor;
  // Camera position minus character position that the camera aims for.
  engine::Vector3 currOffsetPos{0.0f};
  // Camera world Euler angles (degrees).
  engine::Vector3 currRot{0.0f};
  engine::Tween tweenRefreshOffsetPos;
  engine::Tween tweenRefreshRot;
  float moveSpeed = 0.0f;
  engine::Tween tweenRefreshMoveSpeed;

  // A station's view on entering its trigger, Nor on leaving. Starts from the offset the camera
  // shows now, so a change cut short half-way turns back from where it is.
  void RefreshOffsetType(InfoType infoType);
  // Flies the camera to `pos` with Euler angles `rot` (turning the short way) over `time`;
  // following stops until MoveToFollowPlayer. `onComplete` runs when the position arrives.
  void MoveToTargetPos(const engine::Vector3& pos, const engine::Vector3& rot, float time,
                       engine::Ease ease, std::function<void()> onComplete);
  // Flies the camera back to following the character with the view `infoType` over `time`;
  // `onComplete` runs when it arrives, before the view change is reported.
  void MoveToFollowPlayer(float time, engine::Ease ease, InfoType infoType,
                          std::function<void()> onComplete);

  // The view of a type; null when the scene gave none.
  const CameraOffsetInfo* FindInfo(InfoType infoType) const;

  void Awake() override;
  void FixedUpdate(float fixedDeltaTime) override;
  void LateUpdate(float deltaTime) override;
  void OnDestroy() override;

 private:
  void BuildOffsetTable();
  void TakePlayer(PlayerEntityLogic* player);
  void SnapTo(const engine::Vector3& characterPos);
  // One follow step of at most `maxStep` units towards character + offset; while the offset
  // tween plays the camera sits exactly there.
  void FollowStep(float maxStep);
  // Tweens the offset and the angles to the view of `infoType` in physics steps; `onArrive`
  // runs when the offset tween completes.
  void TweenToView(InfoType infoType, float time, engine::Ease ease,
                   std::function<void()> onArrive);
  // During a view change, after each step of its tweens: the camera at character + offset.
  void RideOffset();
  void TweenMoveSpeed(float to);
  void RefreshCurrInfoType(InfoType infoType);
  void KillViewTweens();
  void KillFlightTweens();
  bool FollowsNow(bool inGuide) const;
  void Unsubscribe();

  void OnPlayerShow(void* sender, const PlayerEntityOnShowEvent& e);
  void OnPlayerStartMove(void* sender, const PlayerEntityStartMoveEvent& e);
  void OnPlayerStopMove(void* sender, const PlayerEntityStopMoveEvent& e);
  void OnPlayerRefreshPos(void* sender, const PlayerEntityRefreshPosEvent& e);

  // The tutorial flight's position and rotation tweens.
  engine::Tween m_tweenFlyPos;
  engine::Tween m_tweenFlyRot;
  bool m_waitingForShow = false;
  bool m_subscribed = false;

  static inline CameraFollow* s_instance = nullptr;
};

}  // namespace game
