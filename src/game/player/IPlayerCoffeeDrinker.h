#pragma once

namespace game {

class IPlayerCoffeeCup;

// A maker staff member as the player meets it in its MakerStaffTrigger volume. A component on the
// volume's own object implements it.
class IPlayerCoffeeDrinker {
 public:
  virtual ~IPlayerCoffeeDrinker() = default;
  // The staff's workerState is NeedCoffee.
  virtual bool NeedsCoffee() const = 0;
  // The player woke a resting staff member.
  virtual void StopBelazy() = 0;
  // The player serves a cup; the staff takes it over.
  virtual void DrinkCoffee(IPlayerCoffeeCup* cup) = 0;
};

}  // namespace game
