/*
 * Looks for a PlayerEntityLogic on the collider's object or its parents; a null collider, or one
 * without an object, gives false.
 */
#include "game/map/stations/StationTriggerPlayer.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

bool StationTriggerPlayer::IsPlayer(engine::Collider* other) {
  return other && other->gameObject() &&
         other->gameObject()->GetComponentInParent<PlayerEntityLogic>() != nullptr;
}

}  // namespace game
