/*
 * Fills a progress image while the player stands on the pad and opens the upgrade form when the
 * time is up.
 */
#include "game/map/coffee/CoffeeUpgradeTrigger.h"

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/map/stations/StationTriggerPlayer.h"
#include "game/staff/StaffForms.h"

namespace game {

void CoffeeUpgradeTrigger::Awake() {
  currTime = 0.0f;
  SetFill(0.0f);
}

void CoffeeUpgradeTrigger::OnTriggerStay(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other) || currTime >= totalTime) return;
  // Each call adds one fixed step: at 0.02 seconds a step, a totalTime of 1 takes about 50 calls.
  currTime += engine::Time::fixedDeltaTime();
  SetFill(totalTime > 0.0f ? currTime / totalTime : 1.0f);
  if (currTime >= totalTime) StaffForms::OpenUIForm(kFormName, kFormUserData);
}

void CoffeeUpgradeTrigger::OnTriggerExit(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  currTime = 0.0f;
  SetFill(0.0f);
}

void CoffeeUpgradeTrigger::SetFill(float amount) {
  if (progressImg) progressImg->SetFillAmount(amount);
}

}  // namespace game
