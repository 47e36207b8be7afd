/*
 * The mark only carries layout data: it destroys itself on waking.
 */
#include "game/ui/UIMemberMark.h"

#include "engine/scene/Scene.h"

namespace game {

void UIMemberMark::Awake() {
  engine::Scene::Destroy(this);
}

}  // namespace game
