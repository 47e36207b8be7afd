/*
 * Opens the upgrade form after the player has stood in the volume for totalTime seconds, showing
 * the wait on a progress image. Leaving resets the wait.
 */
#include "game/map/workstations/VendingTrigger.h"

#include <string>

#include "engine/ui/UIManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"

namespace game {

namespace {

// Looks from the collider's object up through its parents, so a collider on a child of the player
// counts too.
bool IsPlayer(engine::Collider* other) {
  return other && other->gameObject()->GetComponentInParent<PlayerEntityLogic>() != nullptr;
}

}  // namespace

void VendingTrigger::Awake() {
  currTime = 0.0f;
  SetFill(0.0f);
  gameObject()->SetActive(false);
}

void VendingTrigger::OnTriggerStay(engine::Collider* other) {
  // A completed wait keeps currTime at totalTime, so the form is not reopened on every further
  // call until the player leaves.
  if (!IsPlayer(other) || currTime >= totalTime) return;
  currTime += engine::Time::fixedDeltaTime();
  SetFill(totalTime > 0.0f ? currTime / totalTime : 1.0f);
  if (currTime < totalTime) return;
  if (engine::UIManager* ui = GameEntry::Services().ui)
    UIExtension::OpenUIForm(*ui, kFormName, areaIndex);
}

void VendingTrigger::OnTriggerExit(engine::Collider* other) {
  if (!IsPlayer(other)) return;
  currTime = 0.0f;
  SetFill(0.0f);
}

void VendingTrigger::SetFill(float amount) {
  if (progressImg) progressImg->SetFillAmount(amount);
}

}  // namespace game
