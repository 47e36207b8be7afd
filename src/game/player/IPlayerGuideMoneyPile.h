#pragma once

namespace game {

class PlayerEntityLogic;

// The tutorial's money pile: it pays the player standing in it.
class IPlayerGuideMoneyPile {
 public:
  virtual ~IPlayerGuideMoneyPile() = default;
  // Sets playerEntityLogic and bHasPlayerEntityLogic (null clears both).
  virtual void SetPlayerEntityLogic(PlayerEntityLogic* player) = 0;
};

}  // namespace game
