#pragma once

#include "game/map/workstations/WorkerState.h"

namespace game {

class EntityLogic;

// A maker staff member seated at an item handler, as the handler drives it.
class IMakerStaff {
 public:
  virtual ~IMakerStaff() = default;
  // True when Working with its make countdown at most 0; it then adds its make interval to the
  // countdown and shows itself working.
  virtual bool TryMake(float seconds) = 0;
  virtual WorkerState GetWorkerState() const = 0;
  virtual float MakeCd() const = 0;
  virtual void RefreshHasItem(bool bHasItem, bool isForce) = 0;
  // The staff's entity logic (guide marks and events name it); may be null.
  virtual EntityLogic* StaffEntityLogic() = 0;
};

}  // namespace game
