/*
 * Turns pointer positions into per-step drag offsets and passes them on from Update.
 */
#include "game/ui/Minimap.h"

#include "engine/ui/PointerEventData.h"

namespace game {

void Minimap::OnPointerDown(const engine::PointerEventData& e) {
  dragPos_Last = e.position;
}

void Minimap::OnDrag(const engine::PointerEventData& e) {
  input = e.position - dragPos_Last;
  // The next step is measured from here: positions 100, 110, 112 give 10, then 2.
  dragPos_Last = e.position;
}

void Minimap::OnPointerUp(const engine::PointerEventData& /*e*/) {
  input = {0.0f, 0.0f};
}

void Minimap::Update(float /*deltaTime*/) {
  if ((input.x != 0.0f || input.y != 0.0f) && OnLuaDrag) OnLuaDrag(input);
}

}  // namespace game
