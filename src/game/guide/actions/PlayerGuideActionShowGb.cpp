/*
 * Activates the objects in a shared list during OnStart, and OnUpdate then reports Success.
 */
#include "game/guide/actions/PlayerGuideActionShowGb.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

void PlayerGuideActionShowGb::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("listSharedGb", listSharedGb);
}

void PlayerGuideActionShowGb::OnStart() {
  // Null entries are skipped, so one missing object does not keep the rest hidden.
  for (const auto& ref : listSharedGb.get())
    if (engine::GameObject* object = ref.get()) object->SetActive(true);
}

engine::bt::TaskStatus PlayerGuideActionShowGb::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
