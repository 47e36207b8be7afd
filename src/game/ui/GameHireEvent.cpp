/*
 * Finds the sibling form lazily; a lookup that finds none is tried again on the next call.
 */
#include "game/ui/GameHireEvent.h"

#include "engine/scene/GameObject.h"
#include "game/ui/UGuiFormLua.h"

namespace game {

UGuiFormLua* GameHireEvent::uiForm() {
  if (!m_uiForm) m_uiForm = gameObject()->GetComponent<UGuiFormLua>();
  return m_uiForm.get();
}

}  // namespace game
