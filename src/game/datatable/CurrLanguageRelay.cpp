/*
 * Forwards the framework's language callback to the event pool, with one listener id as its whole
 * state: zero means detached.
 */
#include "game/datatable/CurrLanguageRelay.h"

#include "game/datatable/CurrLanguageRefreshEvent.h"

namespace game {

void CurrLanguageRelay::Attach() {
  // A second registration would raise every event twice.
  if (m_listener != 0) return;
  m_listener = engine::Localization::AddLanguageChangedListener([this](engine::Language language) {
    CurrLanguageRefreshEvent* e = CurrLanguageRefreshEvent::Create();
    e->language = language;
    m_events.FireNow(this, e);
  });
}

void CurrLanguageRelay::Detach() {
  if (m_listener == 0) return;
  engine::Localization::RemoveLanguageChangedListener(m_listener);
  m_listener = 0;
}

}  // namespace game
