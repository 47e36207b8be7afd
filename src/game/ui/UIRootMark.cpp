/*
 * Takes the mark off its layout root once it wakes.
 */
#include "game/ui/UIRootMark.h"

#include "engine/scene/Scene.h"

namespace game {

void UIRootMark::Awake() {
  engine::Scene::Destroy(this);
}

}  // namespace game
