#pragma once

namespace game {

class PlayerEntityLogic;
class GuideDataMgr;

// What the guide actions reach in the running game: the player character and the guide
// progress; null when the game has not built them (yet).
class GuideActionSupport {
 public:
  static PlayerEntityLogic* Player();
  static GuideDataMgr* Progress();
};

}  // namespace game
