#pragma once

namespace game {

class PlayerEntityLogic;

// A coffee machine's pick-up volume: while joined the machine gives cups through the player's
// CheckAddCoffee / AddCoffee.
class IPlayerGetCoffeeStation {
 public:
  virtual ~IPlayerGetCoffeeStation() = default;
  virtual void JoinPlayerGetCoffee(PlayerEntityLogic* player) = 0;
  virtual void LeavePlayerGetCoffee() = 0;
};

}  // namespace game
