#pragma once

#include "engine/framework/GameEventArgs.h"
#include "engine/framework/Localization.h"

namespace game {

// The current language was set (raised at once, on every setting). Sent by CurrLanguageRelay
// from the framework's language notification; the table component rebuilds its texts on it.
class CurrLanguageRefreshEvent : public engine::GameEvent<CurrLanguageRefreshEvent> {
 public:
  engine::Language language = engine::Language::Unknown;

  void Clear() override { language = engine::Language::Unknown; }
};

}  // namespace game
