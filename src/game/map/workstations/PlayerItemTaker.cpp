/*
 * Forwards a station's hand-overs to the player currently set, so the station needs to know only
 * the taker interface.
 */
#include "game/map/workstations/PlayerItemTaker.h"

#include "game/player/PlayerEntityLogic.h"

namespace game {

PlayerItemTaker::PlayerItemTaker(PlayerEntityLogic* player) : m_player(player) {}

void PlayerItemTaker::Set(PlayerEntityLogic* player) {
  m_player = player;
}

bool PlayerItemTaker::CheckAddItemRenderData(ConfigPB::ItemType itemType) const {
  return m_player && m_player->CheckAddItemRenderData(itemType);
}

// Requires a player to be set; CheckAddItemRenderData returns false when there is none.
void PlayerItemTaker::AddItemRenderData(AreaItemRenderData* record, int moneyValue) {
  m_player->AddItemRenderData(record, moneyValue);
}

void PlayerItemTaker::AddOverflowMoney(int value) {
  m_player->AddOverflowMoney(value);
}

}  // namespace game
