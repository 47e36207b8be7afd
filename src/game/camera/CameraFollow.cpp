/*
 * Places the camera relative to the player from two shared values, currOffsetPos and currRot.
 * Awake fills the view table and takes the normal view's values; view changes then tween them,
 * while the follow steps, snaps and RideOffset write them to the transform. cameraState decides
 * who owns the transform: during a flight to a target the flight tweens move it and following
 * stands aside. Player events set the chase speed, snap the camera and supply the player. Awake
 * has to run before any view change, since views are looked up in the table it builds.
 */
#include "game/camera/CameraFollow.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/camera/CameraFollowTypeChangedEvent.h"
#include "game/datatable/DTPlayer.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/player/PlayerEntityOnShowEvent.h"
#include "game/player/PlayerEntityRefreshPosEvent.h"
#include "game/player/PlayerEntityStartMoveEvent.h"
#include "game/player/PlayerEntityStopMoveEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// Angles above 180 as their negative equivalents, so that a tween from them turns the short
// way round to a view's angles (350 becomes -10, 20 degrees from 10).
engine::Vector3 SignedDegrees(engine::Vector3 degrees) {
  // One subtraction per axis is enough for angles up to 540; exactly 180 stays as it is.
  for (int i = 0; i < 3; ++i)
    if (degrees[i] > 180.0f) degrees[i] -= 360.0f;
  return degrees;
}

}  // namespace

CameraFollow::CameraFollow() = default;

// Repeats the check in OnDestroy for a component that is destroyed without that call. The
// comparison keeps a camera that has since taken over s_instance registered.
CameraFollow::~CameraFollow() {
  if (s_instance == this) s_instance = nullptr;
}

const CameraOffsetInfo* CameraFollow::FindInfo(InfoType infoType) const {
  auto it = dicCameraOffsetInfo.find(infoType);
  return it == dicCameraOffsetInfo.end() ? nullptr : &it->second;
}

void CameraFollow::Awake() {
  s_instance = this;
  // The table and the starting offset and angles must be ready before TakePlayer below, because
  // SnapTo places the camera with them.
  BuildOffsetTable();
  if (const CameraOffsetInfo* normal = FindInfo(InfoType::Nor)) {
    currOffsetPos = normal->offsetPos;
    currRot = normal->rot;
  }
  engine::EventPool* events = GameEntry::Services().event;
  if (!events) return;  // a scene built without the running game (content checks)

  GamePlayMgr* play = GamePlayMgr::Instance();
  PlayerEntityLogic* shown = play ? play->GetPlayerEntityLogic() : nullptr;
  // A player that is already shown is taken at once; otherwise the camera waits for the show
  // event.
  if (shown) {
    TakePlayer(shown);
  } else {
    events->Subscribe(PlayerEntityOnShowEvent::EventId, this, &CameraFollow::OnPlayerShow);
    m_waitingForShow = true;
  }
  events->Subscribe(PlayerEntityStartMoveEvent::EventId, this, &CameraFollow::OnPlayerStartMove);
  events->Subscribe(PlayerEntityStopMoveEvent::EventId, this, &CameraFollow::OnPlayerStopMove);
  events->Subscribe(PlayerEntityRefreshPosEvent::EventId, this, &CameraFollow::OnPlayerRefreshPos);
  m_subscribed = true;
}

void CameraFollow::OnDestroy() {
  Unsubscribe();
  // The tweens' callbacks capture this, so they must not outlive the component. KillAll finds them
  // by the SetTarget(this) given to each one.
  if (engine::TweenManager* tweens = GameEntry::Services().tween) tweens->KillAll(this);
  if (s_instance == this) s_instance = nullptr;
}

void CameraFollow::Unsubscribe() {
  engine::EventPool* events = GameEntry::Services().event;
  if (!events) return;
  // The show subscription has its own flag because OnPlayerShow drops it as soon as a player
  // arrives, while the other three last until OnDestroy. Clearing the flags makes a second call do
  // nothing.
  if (m_waitingForShow)
    events->Unsubscribe(PlayerEntityOnShowEvent::EventId, this, &CameraFollow::OnPlayerShow);
  m_waitingForShow = false;
  if (!m_subscribed) return;
  events->Unsubscribe(PlayerEntityStartMoveEvent::EventId, this, &CameraFollow::OnPlayerStartMove);
  events->Unsubscribe(PlayerEntityStopMoveEvent::EventId, this, &CameraFollow::OnPlayerStopMove);
  events->Unsubscribe(PlayerEntityRefreshPosEvent::EventId, this,
                      &CameraFollow::OnPlayerRefreshPos);
  m_subscribed = false;
}

void CameraFollow::BuildOffsetTable() {
  dicCameraOffsetInfo.clear();
  for (const CameraOffsetInfo& info : listSpecialCameraInfo)
    dicCameraOffsetInfo[info.infoType] = info;
}

void CameraFollow::TakePlayer(PlayerEntityLogic* player) {
  playerEL = player;
  bHasPlayer = player != nullptr;
  if (player) SnapTo(player->transform()->position());
}

// Jumps without regard to moveSpeed. In the middle of a view change it uses the offset and angles
// reached so far.
void CameraFollow::SnapTo(const engine::Vector3& characterPos) {
  transform()->SetPosition(characterPos + currOffsetPos);
  transform()->SetEulerAngles(currRot);
}

// ---- player events ------------------------------------------------------------------------

void CameraFollow::OnPlayerShow(void*, const PlayerEntityOnShowEvent& e) {
  PlayerEntityLogic* player = e.playerEntityLogic.get();
  // An event without a player leaves the subscription in place, so a later one can still deliver
  // it.
  if (!player) return;
  TakePlayer(player);
  GameEntry::Event().Unsubscribe(PlayerEntityOnShowEvent::EventId, this,
                                 &CameraFollow::OnPlayerShow);
  m_waitingForShow = false;
}

void CameraFollow::OnPlayerStartMove(void*, const PlayerEntityStartMoveEvent&) {
  // The player table wins over the player's own data. A table value of 350 gives 3.5 units per
  // second, whereas the data's MoveSpeed is used unscaled. With neither source the target is 0 and
  // the chase slows to a halt.
  float walking = 0.0f;
  if (const DTPlayer* table = DTPlayer::Instance())
    walking = static_cast<float>(table->GetInt(DTPlayer::DTPlayerValueKey::MoveSpeed)) * 0.01f;
  else if (PlayerEntityLogic* player = playerEL.get(); player && player->HasData())
    walking = player->Data().MoveSpeed;
  TweenMoveSpeed(walking);
}

void CameraFollow::OnPlayerStopMove(void*, const PlayerEntityStopMoveEvent&) {
  TweenMoveSpeed(kStopMoveSpeed);
}

void CameraFollow::OnPlayerRefreshPos(void*, const PlayerEntityRefreshPosEvent& e) {
  SnapTo(e.pos);
}

void CameraFollow::TweenMoveSpeed(float to) {
  // The old ramp is ended first so that two tweens don't both write moveSpeed. The new one starts
  // from the current value: a stop at 2.0 on the way up to 3.5 ramps down from 2.0.
  tweenRefreshMoveSpeed.Kill();
  tweenRefreshMoveSpeed =
      GameEntry::Tween()
          .TweenFloat([this] { return moveSpeed; }, [this](const float& v) { moveSpeed = v; }, to,
                      kMoveSpeedTweenTime)
          .SetTarget(this)
          .OnComplete([this] { tweenRefreshMoveSpeed = engine::Tween(); });
}

// ---- following ----------------------------------------------------------------------------

bool CameraFollow::FollowsNow(bool inGuide) const {
  if (!bHasPlayer) return false;
  const PlayerEntityLogic* player = playerEL.get();
  if (!player || player->InGuide != inGuide) return false;
  return cameraState == CameraState::FollowPlayer || cameraState == CameraState::MoveToPlayer;
}

void CameraFollow::FixedUpdate(float fixedDeltaTime) {
  if (!FollowsNow(false)) return;
  // Speed times time gives the longest distance for this step: 0.02 seconds at 3.5 units per
  // second allows 0.07 units.
  FollowStep(fixedDeltaTime * moveSpeed);
}

void CameraFollow::LateUpdate(float deltaTime) {
  if (!FollowsNow(true)) return;
  FollowStep(deltaTime * kGuideFollowSpeed);
}

void CameraFollow::FollowStep(float maxStep) {
  engine::Transform* self = transform();
  // playerEL is used unchecked here; both callers have passed FollowsNow, which rejects a null
  // player.
  const engine::Vector3 target = playerEL->transform()->position() + currOffsetPos;
  if (tweenRefreshOffsetPos.IsPlaying()) {
    // The view change moves the offset; the camera rides on it exactly.
    self->SetPosition(target);
  } else {
    const engine::Vector3 from = self->position();
    const float distance = glm::length(target - from);
    // Leaving here also keeps the division below away from a distance of zero.
    if (distance < kArriveDistance) return;
    // Capping the step at the distance prevents overshoot. With 2 units to go and a maxStep of 0.5
    // the camera covers a quarter of the way; with 0.3 to go it lands on the target.
    const float step = std::min(distance, maxStep);
    self->SetPosition(from + (target - from) * (step / distance));
  }
  self->SetEulerAngles(currRot);
}

// ---- view changes -------------------------------------------------------------------------

void CameraFollow::KillViewTweens() {
  tweenRefreshOffsetPos.Kill();
  tweenRefreshRot.Kill();
  tweenRefreshOffsetPos = engine::Tween();
  tweenRefreshRot = engine::Tween();
}

void CameraFollow::RefreshOffsetType(InfoType infoType) {
  // Checked before anything is killed, so an unknown view leaves a running change undisturbed.
  if (!FindInfo(infoType)) {
    engine::Log::Warning("CameraFollow has no view {0}; the camera keeps its view",
                         static_cast<int>(infoType));
    return;
  }
  KillViewTweens();
  // The chasing camera may lag behind its offset, and FollowStep puts it exactly on the offset
  // once the tween plays. Taking the real offset first avoids a jump: a camera at (0, 10, -8) with
  // the player at (2, 0, 0) starts from (-2, 10, -8).
  if (PlayerEntityLogic* player = playerEL.get())
    currOffsetPos = transform()->position() - player->transform()->position();
  TweenToView(infoType, durationTime, Ease, [this, infoType] { RefreshCurrInfoType(infoType); });
}

void CameraFollow::TweenToView(InfoType infoType, float time, engine::Ease ease,
                               std::function<void()> onArrive) {
  // Dereferenced without a check, so callers must have made sure that the view exists.
  const CameraOffsetInfo& view = *FindInfo(infoType);
  engine::TweenManager& tweens = GameEntry::Tween();
  tweenRefreshOffsetPos = tweens
                              .TweenVector3([this] { return currOffsetPos; },
                                            [this](const engine::Vector3& v) { currOffsetPos = v; },
                                            view.offsetPos, time)
                              .SetEase(ease)
                              .SetUpdate(engine::TweenUpdateMode::Fixed)
                              .SetTarget(this)
                              .OnComplete(std::move(onArrive));
  // Started second, so it advances after the offset in each step: its update places the camera
  // on the offset and angles of this step rather than a step behind.
  tweenRefreshRot =
      tweens
          .TweenVector3([this] { return currRot; },
                        [this](const engine::Vector3& v) { currRot = v; }, view.rot, time)
          .SetEase(ease)
          .SetUpdate(engine::TweenUpdateMode::Fixed)
          .SetTarget(this)
          .OnUpdate([this] { RideOffset(); });
}

void CameraFollow::RideOffset() {
  PlayerEntityLogic* player = playerEL.get();
  // Passing the player's own InGuide makes that test succeed in either mode, leaving the player
  // and cameraState checks. During a flight to a target the tweens may still advance the offset,
  // but the camera isn't moved by it.
  if (!player || !FollowsNow(player->InGuide)) return;
  transform()->SetPosition(player->transform()->position() + currOffsetPos);
  transform()->SetEulerAngles(currRot);
}

void CameraFollow::RefreshCurrInfoType(InfoType infoType) {
  // Stored before the event is fired, so a handler that reads CurrInfoType finds the new view.
  CurrInfoType = infoType;
  auto* e = CameraFollowTypeChangedEvent::Create();
  e->currType = infoType;
  GameEntry::Event().Fire(this, e);
}

// ---- tutorial flights ---------------------------------------------------------------------

void CameraFollow::KillFlightTweens() {
  m_tweenFlyPos.Kill();
  m_tweenFlyRot.Kill();
  m_tweenFlyPos = engine::Tween();
  m_tweenFlyRot = engine::Tween();
}

void CameraFollow::MoveToTargetPos(const engine::Vector3& pos, const engine::Vector3& rot,
                                   float time, engine::Ease ease,
                                   std::function<void()> onComplete) {
  // From here FollowsNow returns false, which stops the follow steps and RideOffset from competing
  // with the flight tweens for the transform.
  cameraState = CameraState::MoveToTarget;
  KillFlightTweens();
  engine::Transform* self = transform();
  engine::TweenManager& tweens = GameEntry::Tween();
  m_tweenFlyPos =
      tweens
          .TweenVector3([self] { return self->position(); },
                        [self](const engine::Vector3& v) { self->SetPosition(v); }, pos, time)
          .SetEase(ease)
          .SetTarget(this)
          .OnComplete([onComplete = std::move(onComplete)] {
            // Callers may pass an empty function, and calling one would throw.
            if (onComplete) onComplete();
          });
  m_tweenFlyRot = tweens
                      .TweenRotation([self] { return self->eulerAngles(); },
                                     [self](const engine::Vector3& v) { self->SetEulerAngles(v); },
                                     rot, time, true)
                      .SetEase(ease)
                      .SetTarget(this);
}

void CameraFollow::MoveToFollowPlayer(float time, engine::Ease ease, InfoType infoType,
                                      std::function<void()> onComplete) {
  if (!FindInfo(infoType)) {
    engine::Log::Warning("CameraFollow has no view {0}; flying back with the normal view",
                         static_cast<int>(infoType));
    infoType = InfoType::Nor;
    // Without a normal view either, the call ends with state and tweens untouched, and onComplete
    // does not run.
    if (!FindInfo(infoType)) return;
  }
  cameraState = CameraState::MoveToPlayer;
  // Both sets must end: flight tweens would go on writing the transform, and an older view tween
  // would write the same offset and angles as the new one.
  KillFlightTweens();
  KillViewTweens();
  if (PlayerEntityLogic* player = playerEL.get())
    currOffsetPos = transform()->position() - player->transform()->position();
  // The flight turned the transform without updating currRot, so the angles are read back. From
  // 330 degrees to a view at 40, starting at -30 means a turn of 70 degrees instead of 290.
  currRot = SignedDegrees(transform()->eulerAngles());
  TweenToView(infoType, time, ease, [this, infoType, onComplete = std::move(onComplete)] {
    // The state is set before onComplete so that a callback which starts another flight with
    // MoveToTargetPos doesn't have its state overwritten.
    cameraState = CameraState::FollowPlayer;
    if (onComplete) onComplete();
    RefreshCurrInfoType(infoType);
  });
}

}  // namespace game
