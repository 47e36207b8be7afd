#pragma once

#include "game/map/workstations/PlayerItemTaker.h"

namespace game {

class PlayerEntityLogic;

// The player's visit at a money pile (an item handler's, a vending machine's, a trolley's): who
// stands there and takes the money, and the pay-out ladder that starts over when they leave.
// TData is the workstation's record, with playerEntityLogic, bHasPlayerEntityLogic,
// playerTaker and payout.
template <typename TData>
void JoinMoneyPile(TData* data, PlayerItemTaker& taker, PlayerEntityLogic* player) {
  taker.Set(player);
  if (!data) return;
  data->playerEntityLogic = player;
  data->bHasPlayerEntityLogic = player != nullptr;
  data->playerTaker = player ? &taker : nullptr;
}

template <typename TData>
void LeaveMoneyPile(TData* data, PlayerItemTaker& taker) {
  taker.Set(nullptr);
  if (!data) return;
  data->playerEntityLogic = nullptr;
  data->bHasPlayerEntityLogic = false;
  data->playerTaker = nullptr;
  data->payout.ResetCount();
}

}  // namespace game
