#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {
class CarryItemStaffEntityLogic;
class NorItemMachineLogic;
}
namespace game {

class EntityLogic;

// Stands at the claimed pick-up point while the machine hands items over: succeeds when the
// staff is full or after maxWaitTime (grown once by 0 to 1 s so staff do not leave in step).
// Frees the point when it ends, also when the tree stops it.
class StaffActionGetNorItem : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  static constexpr float kDefaultWaitTime = 5.0f;

  void OnAwake() override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;
  void OnEnd() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<EntityLogic*> sharedItemMachineEL;
  engine::bt::Port<float> maxWaitTime{kDefaultWaitTime};
  float currWaitTime = 0.0f;

 private:
  engine::ObjectRef<CarryItemStaffEntityLogic> m_staff;
  engine::ObjectRef<NorItemMachineLogic> m_machine;
  float m_waitTime = kDefaultWaitTime;
};

}  // namespace game
