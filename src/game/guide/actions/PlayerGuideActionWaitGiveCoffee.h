#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class EventPool;
}  // namespace engine

namespace game {

class PlayerEntityGiveCoffeeEvent;
class EntityLogic;

// Waits until the player gives coffee to any maker staff member (sharedEntityLogic is not
// consulted).
// Subscribed from OnStart to OnEnd.
class PlayerGuideActionWaitGiveCoffee : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;
  void OnEnd() override;
  // A graph destroyed while waiting (no OnEnd) must not leave its handler behind.
  ~PlayerGuideActionWaitGiveCoffee() override;

  engine::bt::Port<EntityLogic*> sharedEntityLogic;
  bool bGive = false;

 private:
  void OnEvent(void* sender, const PlayerEntityGiveCoffeeEvent& e);
  engine::EventPool* m_events = nullptr;
};

}  // namespace game
