/*
 * Counts the clicks of the button on the same object.
 */
#include "game/ui/ButtonLogEvent.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"
#include "engine/ui/Button.h"

namespace game {

void ButtonLogEvent::Awake() {
  auto* button = gameObject()->GetComponent<engine::Button>();
  if (button == nullptr) return;
  // The listener holds a reference instead of `this`, so a click after this component is destroyed
  // counts nothing.
  engine::ObjectRef<ButtonLogEvent> self(this);
  button->onClick.AddListener([self] {
    if (ButtonLogEvent* log = self.get()) ++log->m_clicks;
  });
}

}  // namespace game
