/*
 * Copies the target's placement to tsSelf once, in OnStart; it does not follow the target
 * afterwards. If either transform is missing nothing moves, and OnUpdate still reports Success.
 */
#include "game/guide/actions/PlayerGuideActionAttachGb.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/Transform.h"

namespace game {

void PlayerGuideActionAttachGb::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("tsSelf", tsSelf);
  p.Shared("tsTarget", tsTarget);
  p.Input("offsetPos", offsetPos);
  p.Input("offsetRot", offsetRot);
  p.Input("bAttachRot", bAttachRot);
}

void PlayerGuideActionAttachGb::OnStart() {
  engine::Transform* self = tsSelf.get();
  engine::Transform* target = tsTarget.get();
  if (!self || !target) return;
  // The offset is added as it is, not turned by the target's rotation.
  self->SetPosition(target->position() + offsetPos.get());
  if (bAttachRot.get()) self->SetEulerAngles(target->eulerAngles() + offsetRot.get());
}

engine::bt::TaskStatus PlayerGuideActionAttachGb::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
