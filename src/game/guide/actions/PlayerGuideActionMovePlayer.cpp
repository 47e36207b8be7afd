/*
 * Walks the player with its navigation agent: OnStart sets the destination and the walking
 * animation, and OnUpdate polls the agent and undoes both on arrival.
 */
#include "game/guide/actions/PlayerGuideActionMovePlayer.h"

#include "engine/anim/Animator.h"
#include "engine/bt/PortBinder.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideActionMovePlayer::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("targetPos", targetPos);
}

void PlayerGuideActionMovePlayer::OnStart() {
  PlayerEntityLogic* player = GuideActionSupport::Player();
  agent = player ? player->gameObject()->GetComponent<engine::NavMeshAgent>() : nullptr;
  // With agent left empty, OnUpdate ends the task with Success on its first call.
  if (!agent) {
    engine::Log::Error("PlayerGuideActionMovePlayer: the player has no navigation agent");
    return;
  }
  agent->SetEnabled(true);
  const engine::Vector3 target = targetPos.get();
  agent->SetDestination(engine::Vector3(target.x, 0.0f, target.z));
  if (player->Animator) player->Animator->SetBool("BMoving", true);
}

engine::bt::TaskStatus PlayerGuideActionMovePlayer::OnUpdate() {
  engine::NavMeshAgent* a = agent;
  if (!a) return engine::bt::TaskStatus::Success;
  // The distance counts only once the path is ready. Exactly 0.25 left still runs; 0.2 ends the
  // walk.
  if (a->pathPending() || a->remainingDistance() >= kArriveDistance)
    return engine::bt::TaskStatus::Running;
  a->SetEnabled(false);
  // The player is looked up again because it may have gone since OnStart.
  if (PlayerEntityLogic* player = GuideActionSupport::Player())
    if (player->Animator) player->Animator->SetBool("BMoving", false);
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
