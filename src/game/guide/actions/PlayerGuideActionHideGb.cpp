/*
 * Switches the listed objects off in OnStart and reports Success on the first update. The objects
 * are not destroyed, so they can be activated again later.
 */
#include "game/guide/actions/PlayerGuideActionHideGb.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

void PlayerGuideActionHideGb::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("listSharedGb", listSharedGb);
}

void PlayerGuideActionHideGb::OnStart() {
  for (const auto& ref : listSharedGb.get())
    if (engine::GameObject* object = ref.get()) object->SetActive(false);
}

engine::bt::TaskStatus PlayerGuideActionHideGb::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
