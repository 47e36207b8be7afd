#pragma once

#include <string>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class EventPool;
}  // namespace engine

namespace game {

class GameCommonEvent;

// Waits for a GameCommonEvent whose EventName is eventName (exact, case-sensitive).
// Subscribed from OnStart to OnEnd.
class PlayerGuideActionWaitCommonEvent : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;
  void OnEnd() override;
  // A graph destroyed while waiting (no OnEnd) must not leave its handler behind.
  ~PlayerGuideActionWaitCommonEvent() override;

  engine::bt::Port<std::string> eventName;
  bool bFinish = false;

 private:
  void OnEvent(void* sender, const GameCommonEvent& e);
  engine::EventPool* m_events = nullptr;
};

}  // namespace game
