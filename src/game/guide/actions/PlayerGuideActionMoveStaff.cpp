/*
 * Walks a staff member either to a fixed point or after the player. OnStart enables the agent and
 * gives it a first destination; OnUpdate then polls it, and when chasing the player calls
 * AimAtPlayer again as the player moves. The agent is switched off on arrival, and a missing agent
 * ends the task with Success.
 */
#include "game/guide/actions/PlayerGuideActionMoveStaff.h"

#include <cmath>

#include "engine/bt/PortBinder.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideActionMoveStaff::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("tsTarget", tsTarget);
  p.Input("bMoveToPlayer", bMoveToPlayer);
  p.Input("offset", offset);
  p.Shared("targetPos", targetPos);
  p.Input("finishDistance", finishDistance);
  p.Input("findPlayerInterval", findPlayerInterval);
  p.Setting("findPlayerCd", findPlayerCd);
}

namespace {

engine::Vector3 Ground(const engine::Vector3& v) {
  return engine::Vector3(v.x, 0.0f, v.z);
}

}  // namespace

bool PlayerGuideActionMoveStaff::AimAtPlayer() {
  PlayerEntityLogic* player = GuideActionSupport::Player();
  engine::NavMeshAgent* a = agent;
  if (!player || !a) return false;
  a->SetDestination(Ground(player->transform()->position() + offset.get()));
  return true;
}

void PlayerGuideActionMoveStaff::OnStart() {
  engine::Transform* staff = tsTarget.get();
  agent = staff ? staff->gameObject()->GetComponent<engine::NavMeshAgent>() : nullptr;
  if (!agent) {
    engine::Log::Error("PlayerGuideActionMoveStaff: the staff member has no navigation agent");
    return;
  }
  agent->SetEnabled(true);
  if (bMoveToPlayer.get())
    AimAtPlayer();
  else
    agent->SetDestination(Ground(targetPos.get()));
}

engine::bt::TaskStatus PlayerGuideActionMoveStaff::OnUpdate() {
  using engine::bt::TaskStatus;
  engine::NavMeshAgent* a = agent;
  if (!a) return TaskStatus::Success;
  if (a->pathPending()) return TaskStatus::Running;
  const float remaining = a->remainingDistance();
  const float finish = finishDistance.get();
  if (!bMoveToPlayer.get()) {
    if (remaining >= finish) return TaskStatus::Running;
    a->SetEnabled(false);
    return TaskStatus::Success;
  }
  PlayerEntityLogic* player = GuideActionSupport::Player();
  // Without a player there is nothing to measure against, so the task waits.
  if (!player) return TaskStatus::Running;
  const engine::Vector3 p = player->transform()->position();
  // The remaining distance refers to the point last aimed at, which the player may have left. So a
  // short or infinite value only prompts a check of the real distances, and if both are too far
  // the staff member is aimed again.
  if (remaining < finish || std::isinf(remaining)) {
    const engine::Vector3 self = a->transform()->position();
    // Either point will do: with finishDistance 1 and offset (2, 0, 0), standing 0.8 from the
    // player is enough.
    if (glm::distance(self, p + offset.get()) <= finish || glm::distance(self, p) <= finish) {
      a->SetEnabled(false);
      return TaskStatus::Success;
    }
    a->SetEnabled(true);
    AimAtPlayer();
    return TaskStatus::Running;
  }
  if (findPlayerCd > 0.0f) {
    findPlayerCd -= deltaTime();
    if (findPlayerCd <= 0.0f) {
      AimAtPlayer();
      // Adding the interval carries the overshoot over: from 0.25, three frames of 0.1 reach
      // -0.05, and the next wait is 0.2.
      findPlayerCd += findPlayerInterval.get();
    }
  }
  return TaskStatus::Running;
}

}  // namespace game
