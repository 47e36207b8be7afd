#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class EventPool;
}  // namespace engine

namespace game {

class GuideMoneyPileEmptyEvent;

// Waits until the tutorial's money pile is empty; done at once when the player's total gold
// already reaches the InitMoney setting (the money was collected before). Subscribed from
// OnStart to OnEnd.
class PlayerGuideActionWaitPickUpMoney : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;
  void OnEnd() override;
  // A graph destroyed while waiting (no OnEnd) must not leave its handler behind.
  ~PlayerGuideActionWaitPickUpMoney() override;

  bool bPickUp = false;

 private:
  void OnEvent(void* sender, const GuideMoneyPileEmptyEvent& e);
  engine::EventPool* m_events = nullptr;
};

}  // namespace game
