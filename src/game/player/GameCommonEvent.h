#pragma once

#include <string>
#include <string_view>

#include "engine/framework/GameEventArgs.h"

namespace game {

// A named signal raised by the scripted UI (for example when a form the tutorial waits for
// opens); the tutorial's wait action listens for a given name. Raised immediately.
class GameCommonEvent : public engine::GameEvent<GameCommonEvent> {
 public:
  std::string EventName;

  // A pooled event carrying `eventName`.
  static GameCommonEvent* Create(std::string_view eventName) {
    GameCommonEvent* e = engine::GameEvent<GameCommonEvent>::Create();
    e->EventName.assign(eventName);
    return e;
  }

  void Clear() override { EventName.clear(); }
};

}  // namespace game
