#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

// Walks a staff member (tsTarget's navigation agent) to targetPos, or, with bMoveToPlayer, to
// the player plus offset, re-aiming every findPlayerInterval seconds while the player walks.
// Ends within finishDistance of the point (of the player, or of the player plus offset).
class PlayerGuideActionMoveStaff : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Transform*> tsTarget;
  engine::bt::Port<bool> bMoveToPlayer;
  engine::bt::Port<engine::Vector3> offset;
  engine::bt::Port<engine::Vector3> targetPos;
  engine::bt::Port<float> finishDistance{1.0f};
  engine::bt::Port<float> findPlayerInterval{0.25f};
  float findPlayerCd = 0.25f;
  engine::ObjectRef<engine::NavMeshAgent> agent;

 private:
  bool AimAtPlayer();
};

}  // namespace game
