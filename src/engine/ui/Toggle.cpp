/*
 * Flips a switch on click; every change goes through Set, which ignores repeats and updates the
 * graphic before listeners run.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::OnPointerClick(const PointerEventData& /*e*/) {
  if (IsInteractable()) SetIsOn(!m_isOn);
}

void Toggle::Set(bool on, bool notify) {
  if (on == m_isOn) return;
  m_isOn = on;
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(m_isOn);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(m_isOn);
}

}  // namespace engine
