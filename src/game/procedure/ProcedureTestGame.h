#pragma once

#include <memory>

#include "game/procedure/ProcedureBase.h"

namespace game {

class PlayerDataMgr;

// The running game. On entry it creates and initialises the game managers in a fixed order
// (the map registry reads the player data as it initialises), then opens the main form; every
// frame it ticks the managers that need it; when the framework shuts down it releases all of
// them in the same order.
//
// Managers of this procedure, in order: GamePlayMgr (the player character), PlayerDataMgr (the
// save record), MapEntityMgr (the map registry), InterstitialAdMgr (interstitial pacing). Only
// PlayerDataMgr exists so far; the other three have their slots marked below and in the .cpp
// where they go.
class ProcedureTestGame : public ProcedureBase {
 public:
  static constexpr const char* kMainForm = "UIMain";

  // Slot: GamePlayMgr gamePlayMgr (not built yet).
  std::unique_ptr<PlayerDataMgr> playerDataMgr;
  // Slot: MapEntityMgr mapEntityMgr (not built yet).
  // Slot: InterstitialAdMgr interstitialAdMgr (not built yet).

  ProcedureTestGame();
  ~ProcedureTestGame() override;

  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;

 private:
  void OpenMainForm();
};

}  // namespace game
