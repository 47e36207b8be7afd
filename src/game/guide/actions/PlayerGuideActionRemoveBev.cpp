/*
 * Destroys the objects in a shared list, all within OnStart, so OnUpdate has nothing to wait for
 * and reports Success.
 */
#include "game/guide/actions/PlayerGuideActionRemoveBev.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

void PlayerGuideActionRemoveBev::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("listBevs", listBevs);
}

void PlayerGuideActionRemoveBev::OnStart() {
  // Entries that resolve to null are skipped, and an empty list destroys nothing.
  for (const auto& ref : listBevs.get())
    if (engine::GameObject* object = ref.get()) engine::Scene::Destroy(object);
}

engine::bt::TaskStatus PlayerGuideActionRemoveBev::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
