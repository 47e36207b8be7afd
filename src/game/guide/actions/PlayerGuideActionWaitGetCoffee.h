#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class EventPool;
}  // namespace engine

namespace game {

class PlayerEntityGetCoffeeEvent;

// Waits until the player takes coffee from a machine.
// Subscribed from OnStart to OnEnd.
class PlayerGuideActionWaitGetCoffee : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;
  void OnEnd() override;
  // A graph destroyed while waiting (no OnEnd) must not leave its handler behind.
  ~PlayerGuideActionWaitGetCoffee() override;

  bool bGet = false;

 private:
  void OnEvent(void* sender, const PlayerEntityGetCoffeeEvent& e);
  engine::EventPool* m_events = nullptr;
};

}  // namespace game
