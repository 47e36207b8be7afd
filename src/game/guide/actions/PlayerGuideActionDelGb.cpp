/*
 * Destroys the listed objects in OnStart and reports Success on the first update. Empty references
 * are skipped, and the list itself is not cleared here.
 */
#include "game/guide/actions/PlayerGuideActionDelGb.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

void PlayerGuideActionDelGb::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("listSharedGb", listSharedGb);
}

void PlayerGuideActionDelGb::OnStart() {
  for (const auto& ref : listSharedGb.get())
    if (engine::GameObject* object = ref.get()) engine::Scene::Destroy(object);
}

engine::bt::TaskStatus PlayerGuideActionDelGb::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
