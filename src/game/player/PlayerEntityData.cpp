/*
 * Reads the walking speed at construction: a table value of 350 gives 3.5, and without a table it
 * stays 0.
 */
#include "game/player/PlayerEntityData.h"

#include <utility>

#include "game/datatable/DTPlayer.h"

namespace game {

PlayerEntityData::PlayerEntityData(int entityId, std::string assetPath)
    : EntityData(entityId, std::move(assetPath)) {
  if (const DTPlayer* table = DTPlayer::Instance())
    MoveSpeed = static_cast<float>(table->GetInt(DTPlayer::DTPlayerValueKey::MoveSpeed)) * 0.01f;
}

}  // namespace game
