#include "game/procedure/ProcedureTestGame.h"

#include "engine/core/Log.h"
#include "game/playerdata/PlayerDataMgr.h"

namespace game {

ProcedureTestGame::ProcedureTestGame() = default;
ProcedureTestGame::~ProcedureTestGame() = default;

void ProcedureTestGame::OnInit(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnInit(procedureOwner);
}

void ProcedureTestGame::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  MarkStartTime("Game OnEnter");

  // GamePlayMgr: create it and call Init here (it shows the player character), before the
  // player data. Not built yet.

  playerDataMgr = std::make_unique<PlayerDataMgr>();
  playerDataMgr->Init();

  // MapEntityMgr: create it and call Init here, after PlayerDataMgr (it builds the map from the
  // save record). Not built yet.

  // InterstitialAdMgr: create it and call Init here. Not built yet.

  MarkStartTime("OpenUIForm uimain");
  OpenMainForm();
  MarkStartTime("OpenUIForm finish");
}

void ProcedureTestGame::OpenMainForm() {
  // The form manager and its forms come later; until then the main form is only announced.
  engine::Log::Info("OpenUIForm {}: the UI forms are not built yet, so no form is shown",
                    kMainForm);
}

void ProcedureTestGame::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                                 float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  // GamePlayMgr::Update(elapseSeconds, realElapseSeconds) goes first here. Not built yet.
  if (playerDataMgr) playerDataMgr->Update(elapseSeconds, realElapseSeconds);
  // InterstitialAdMgr::Update(elapseSeconds, realElapseSeconds) goes here. Not built yet.
  // MapEntityMgr is not ticked: its entities run on their own.
}

void ProcedureTestGame::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  // Released in creation order: GamePlayMgr (not built yet), PlayerDataMgr, MapEntityMgr (not
  // built yet), InterstitialAdMgr (not built yet).
  if (playerDataMgr) {
    playerDataMgr->UnInit();
    playerDataMgr.reset();
  }
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureTestGame::OnDestroy(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnDestroy(procedureOwner);
}

}  // namespace game
