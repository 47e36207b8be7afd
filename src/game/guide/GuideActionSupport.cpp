/*
 * Looks up the player and the guide progress through their managers anew on each call, so callers
 * should test the result for null before each use.
 */
#include "game/guide/GuideActionSupport.h"

#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"

namespace game {

PlayerEntityLogic* GuideActionSupport::Player() {
  GamePlayMgr* play = GamePlayMgr::Instance();
  return play ? play->GetPlayerEntityLogic() : nullptr;
}

GuideDataMgr* GuideActionSupport::Progress() {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  return data ? &data->GuideDataMgr() : nullptr;
}

}  // namespace game
