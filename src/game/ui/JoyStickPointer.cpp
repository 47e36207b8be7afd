/*
 * Forwards the screen position of pointer events to the JoyStick on the same object. The stick is
 * looked up on each event, so none is cached, and without one the event has no effect.
 */
#include "game/ui/JoyStickPointer.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "game/player/JoyStick.h"

namespace game {

void JoyStickPointer::OnPointerDown(const engine::PointerEventData& e) {
  if (auto* stick = GetComponent<JoyStick>()) stick->OnPointerDown(e.position);
}

void JoyStickPointer::OnDrag(const engine::PointerEventData& e) {
  if (auto* stick = GetComponent<JoyStick>()) stick->OnDrag(e.position);
}

void JoyStickPointer::OnPointerUp(const engine::PointerEventData& e) {
  if (auto* stick = GetComponent<JoyStick>()) stick->OnPointerUp(e.position);
}

}  // namespace game
