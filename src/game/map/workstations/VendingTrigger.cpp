#include "game/map/workstations/VendingTrigger.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

namespace {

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
  if (!IsPlayer(other) || currTime >= totalTime) return;
  currTime += engine::Time::fixedDeltaTime();
  SetFill(totalTime > 0.0f ? currTime / totalTime : 1.0f);
  if (currTime < totalTime) return;
  if (s_formOpener) {
    s_formOpener(kFormName, areaIndex);
  } else {
    engine::Log::Warning("VendingTrigger: no form opener for {0} (area {1})",
                         std::string(kFormName), areaIndex);
  }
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
