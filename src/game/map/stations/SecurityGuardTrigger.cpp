/*
 * Links the trigger callbacks to the frame update through m_playerInside: entry and exit set it,
 * and Update hides the bubble while it is false.
 */
#include "game/map/stations/SecurityGuardTrigger.h"

#include "engine/scene/GameObject.h"
#include "game/map/stations/StationTriggerPlayer.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace game {

void SecurityGuardTrigger::Start() {
  ShowDialog(false);
}

void SecurityGuardTrigger::Update(float) {
  if (!m_playerInside) ShowDialog(false);
}

void SecurityGuardTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  m_playerInside = true;
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  // A missing data manager counts as locked, so the bubble shows.
  const bool locked = !data || !data->PosUnlockDataMgr().IsUnlockArea(kGuardedArea, true);
  if (locked) ShowDialog(true);
}

void SecurityGuardTrigger::OnTriggerExit(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  m_playerInside = false;
  ShowDialog(false);
}

void SecurityGuardTrigger::ShowDialog(bool shown) {
  // Update may call this each frame, so SetActive runs only on a real change; a missing bubble is
  // ignored.
  if (gbDialog && gbDialog->activeSelf() != shown) gbDialog->SetActive(shown);
}

}  // namespace game
