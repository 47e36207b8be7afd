#pragma once

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class ShowEntitySuccessEventArgs;
}

namespace game {

class PlayerEntityLogic;

// Creates the player character and routes the joystick to it. One Instance while initialised.
class GamePlayMgr : public engine::Trackable {
 public:
  static constexpr const char* kPlayerGroup = "Player";

  static GamePlayMgr* Instance() { return s_instance; }

  GamePlayMgr() = default;
  ~GamePlayMgr();
  GamePlayMgr(const GamePlayMgr&) = delete;
  GamePlayMgr& operator=(const GamePlayMgr&) = delete;

  // Sets Instance, listens for shown entities and asks the entity manager to show the
  // character (asset: the player table's EntityPath) in group "Player", which it adds when the
  // run has none. The character appears on a later frame.
  void Init();
  // Per frame (nothing to do today: the character updates itself as an entity).
  void Update(float elapseSeconds, float realElapseSeconds);
  // Clears Instance and stops listening.
  void UnInit();

  // The joystick's OnTouch: turns and walks the character; nothing before it is shown.
  void RefreshPlayerMoveDir(engine::Vector2 dir);
  // The joystick's OnStopTouch.
  void StopPlayerMove();
  // Places the character (unlock points move it off a just-unlocked position).
  void RefreshPlayerPos(const engine::Vector3& pos);

  // The shown character; null until it is shown.
  PlayerEntityLogic* GetPlayerEntityLogic() const { return m_playerEntityLogic; }

 private:
  void OnShowEntitySuccess(void* sender, const engine::ShowEntitySuccessEventArgs& e);

  engine::ObjectRef<PlayerEntityLogic> m_playerEntityLogic;
  bool m_initialised = false;
  static inline GamePlayMgr* s_instance = nullptr;
};

}  // namespace game
