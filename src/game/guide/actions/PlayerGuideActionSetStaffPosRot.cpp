/*
 * Puts a staff transform in place within OnStart; OnUpdate only reports Success, so the graph
 * continues at once.
 */
#include "game/guide/actions/PlayerGuideActionSetStaffPosRot.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/Transform.h"

namespace game {

void PlayerGuideActionSetStaffPosRot::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("tfStaff", tfStaff);
  p.RequiredInput("pos", pos);
  p.Input("rot", rot);
}

void PlayerGuideActionSetStaffPosRot::OnStart() {
  engine::Transform* staff = tfStaff.get();
  // An unset staff port leaves everything untouched, yet the task still succeeds.
  if (!staff) return;
  staff->SetPosition(pos.get());
  staff->SetEulerAngles(rot.get());
}

engine::bt::TaskStatus PlayerGuideActionSetStaffPosRot::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
