/*
 * Declares two input ports that OnUpdate does not read, and succeeds on every tick without any
 * side effect.
 */
#include "game/staff/tasks/StaffActionShowDialog.h"

#include "engine/bt/PortBinder.h"

namespace game {

void StaffActionShowDialog::DeclarePorts(engine::bt::PortBinder& p) {
  p.Input("moduleType", moduleType);
  p.Input("dialog", dialog);
}

engine::bt::TaskStatus StaffActionShowDialog::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
