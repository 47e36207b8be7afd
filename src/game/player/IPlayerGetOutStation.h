#pragma once

namespace game {

class PlayerEntityLogic;

// A workstation that hands items or money to the player while the player stands in its pick-up
// volume (production machines, item handlers' money piles, vending machines, trolleys). A
// component on the pick-up volume's own object implements it.
//
// While joined, the station hands over at most one unit per frame, asking the player's
// CheckAddItemRenderData first for goods (money never waits on capacity), and gives each unit
// with AddItemRenderData or AddOverflowMoney.
class IPlayerGetOutStation {
 public:
  virtual ~IPlayerGetOutStation() = default;
  virtual void JoinPlayerGetOut(PlayerEntityLogic* player) = 0;
  virtual void LeavePlayerGetOut() = 0;
  // True for production machines: the player shows its "full" indicator on entering when it
  // cannot take more, and hides it on leaving.
  virtual bool ShowsPlayerCapacity() const { return false; }
};

}  // namespace game
