#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class EventPool;
}  // namespace engine

namespace game {

class MakerStaffStopBelazyEvent;

// Waits until any lazy maker staff member is woken.
// Subscribed from OnStart to OnEnd.
class PlayerGuideActionWaitStopStaffBelazy : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;
  void OnEnd() override;
  // A graph destroyed while waiting (no OnEnd) must not leave its handler behind.
  ~PlayerGuideActionWaitStopStaffBelazy() override;

  bool bStopBelazy = false;

 private:
  void OnEvent(void* sender, const MakerStaffStopBelazyEvent& e);
  engine::EventPool* m_events = nullptr;
};

}  // namespace game
