#pragma once

#include "engine/framework/EventPool.h"
#include "engine/framework/Localization.h"

namespace game {

// While attached, turns every setting of the framework's current language
// (engine::Localization::SetCurrLanguage) into a CurrLanguageRefreshEvent raised at once on
// the event pool.
class CurrLanguageRelay {
 public:
  explicit CurrLanguageRelay(engine::EventPool& events) : m_events(events) {}
  ~CurrLanguageRelay() { Detach(); }
  CurrLanguageRelay(const CurrLanguageRelay&) = delete;
  CurrLanguageRelay& operator=(const CurrLanguageRelay&) = delete;

  void Attach();
  void Detach();
  bool Attached() const { return m_listener != 0; }

 private:
  engine::EventPool& m_events;
  engine::Localization::ListenerId m_listener = 0;
};

}  // namespace game
