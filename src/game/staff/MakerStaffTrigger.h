#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/player/IPlayerCoffeeDrinker.h"

namespace game {

class MakerStaffEntityLogic;

// The maker staff's sphere volume as the player meets it: waking a lazy staff member or serving
// a cup to one that needs coffee. Scene component "MakerStaffTrigger" (no fields) on the
// staff's own object; the staff points it at itself when shown.
class MakerStaffTrigger : public engine::Component, public IPlayerCoffeeDrinker {
 public:
  bool NeedsCoffee() const override;
  void StopBelazy() override;
  // A cup the staff refuses (it does not need coffee) is dropped, so it does not stay on the
  // player's plate without a holder.
  void DrinkCoffee(IPlayerCoffeeCup* cup) override;

  engine::ObjectRef<MakerStaffEntityLogic> makerStaffEntityLogic;
};

}  // namespace game
