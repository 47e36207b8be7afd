#pragma once

#include <memory>
#include <string>

#include "game/procedure/ProcedureBase.h"
#include "game/ui/UIFormPreloader.h"

namespace game {

class GamePlayMgr;
class InterstitialAdMgr;
class MapEntityMgr;
class MapItemRendererMgr;
class PlayerDataMgr;

// The running game. On entry it creates and initialises the game managers in a fixed order
// (the map registry reads the player data as it initialises), then opens the main form; every
// frame it ticks the managers that need it (and, over the first frames, builds the other
// forms ahead of their first open); when the framework shuts down it releases all of
// them in the same order. A map scene that does not fit the table stops start-up: the
// managers are released again and StartupError() keeps the fault.
class ProcedureTestGame : public ProcedureBase {
 public:
  static constexpr const char* kMainForm = "UIMain";

  // The game scene's item drawing: made when the scene is there, before the managers that
  // put items on the map, and released after them.
  std::unique_ptr<MapItemRendererMgr> mapItemRendererMgr;
  std::unique_ptr<GamePlayMgr> gamePlayMgr;
  std::unique_ptr<PlayerDataMgr> playerDataMgr;
  std::unique_ptr<MapEntityMgr> mapEntityMgr;
  std::unique_ptr<InterstitialAdMgr> interstitialAdMgr;

  ProcedureTestGame();
  ~ProcedureTestGame() override;

  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;

  // The content fault that stopped the game's start-up; empty while all is well.
  const std::string& StartupError() const { return m_startupError; }

 private:
  void StopStartup(const std::string& error);
  void OpenMainForm();
  void ReleaseManagers();

  std::string m_startupError;
  UIFormPreloader m_formPreloader;
};

}  // namespace game
