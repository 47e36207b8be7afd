#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {
class StaffContactSensor;
}
namespace game {

class EntityLogic;

// Rests (Running) until a physics contact reaches the task's object; the next tick succeeds.
class ActionRest : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnAwake() override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

 private:
  engine::ObjectRef<StaffContactSensor> m_sensor;
  int m_contactsAtStart = 0;
};

}  // namespace game
