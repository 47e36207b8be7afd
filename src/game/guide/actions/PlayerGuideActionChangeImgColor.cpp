/*
 * Writes one colour to a list of UI images in OnStart, after which OnUpdate reports Success at
 * once. Empty references and objects without an Image are skipped.
 */
#include "game/guide/actions/PlayerGuideActionChangeImgColor.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace game {

void PlayerGuideActionChangeImgColor::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("imgs", imgs);
  p.Input("color", color);
}

void PlayerGuideActionChangeImgColor::OnStart() {
  // Read once, so every image gets the same value, alpha included.
  const engine::Vector4 c = color.get();
  for (const auto& ref : imgs.get())
    if (engine::GameObject* object = ref.get())
      if (auto* image = object->GetComponent<engine::Image>())
        image->color = engine::Color{c.x, c.y, c.z, c.w};
}

engine::bt::TaskStatus PlayerGuideActionChangeImgColor::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
