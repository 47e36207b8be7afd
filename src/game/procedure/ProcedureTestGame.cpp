#include "game/procedure/ProcedureTestGame.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/ui/UIManager.h"
#include "game/ads/InterstitialAdMgr.h"
#include "game/datatable/DataTableComponent.h"
#include "game/map/MapEntityMgr.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"

namespace game {

ProcedureTestGame::ProcedureTestGame() = default;
ProcedureTestGame::~ProcedureTestGame() {
  ReleaseManagers();
}

void ProcedureTestGame::OnInit(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnInit(procedureOwner);
}

void ProcedureTestGame::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  MarkStartTime("Game OnEnter");

  mapItemRendererMgr = std::make_unique<MapItemRendererMgr>();
  mapItemRendererMgr->Init(GameEntry::Render());

  // The player is shown asynchronously; by the time it appears the save record is loaded.
  gamePlayMgr = std::make_unique<GamePlayMgr>();
  gamePlayMgr->Init();

  playerDataMgr = std::make_unique<PlayerDataMgr>();
  playerDataMgr->Init();

  // After the player data: the map is built from the unlock progress and the guide record.
  mapEntityMgr = std::make_unique<MapEntityMgr>();
  try {
    mapEntityMgr->Init();
  } catch (const std::exception& e) {
    // A scene that does not fit the table is a content fault: nothing may run on a half-built
    // map, so the managers go and start-up stops here with the fault's message.
    StopStartup(e.what());
    return;
  }

  interstitialAdMgr = std::make_unique<InterstitialAdMgr>();
  interstitialAdMgr->Init();

  MarkStartTime("OpenUIForm uimain");
  OpenMainForm();
  MarkStartTime("OpenUIForm finish");
}

void ProcedureTestGame::StopStartup(const std::string& error) {
  engine::Log::Error("start-up stops: {}", error);
  if (m_startupError.empty()) m_startupError = error;
  ReleaseManagers();
}

void ProcedureTestGame::OpenMainForm() {
  if (engine::UIManager* ui = GameEntry::Services().ui) UIExtension::OpenUIForm(*ui, kMainForm);
}

void ProcedureTestGame::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                                 float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  if (gamePlayMgr) gamePlayMgr->Update(elapseSeconds, realElapseSeconds);
  if (playerDataMgr) playerDataMgr->Update(elapseSeconds, realElapseSeconds);
  if (interstitialAdMgr) interstitialAdMgr->Update(elapseSeconds, realElapseSeconds);
  if (!m_formPreloader.Done() && m_startupError.empty()) {
    engine::UIManager* ui = GameEntry::Services().ui;
    const DataTableComponent* tables = GameEntry::DataTable();
    if (ui != nullptr) m_formPreloader.Step(*ui, tables ? tables->UIFormCfgAsset() : nullptr);
  }
  // MapEntityMgr is not ticked: its entities run on their own.
}

void ProcedureTestGame::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  ReleaseManagers();
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureTestGame::ReleaseManagers() {
  // In creation order of the four managers, then the item drawing they fed.
  if (gamePlayMgr) gamePlayMgr->UnInit();
  gamePlayMgr.reset();
  if (playerDataMgr) playerDataMgr->UnInit();
  playerDataMgr.reset();
  if (mapEntityMgr) mapEntityMgr->UnInit();
  mapEntityMgr.reset();
  if (interstitialAdMgr) interstitialAdMgr->UnInit();
  interstitialAdMgr.reset();
  if (mapItemRendererMgr) mapItemRendererMgr->UnInit();
  mapItemRendererMgr.reset();
}

void ProcedureTestGame::OnDestroy(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnDestroy(procedureOwner);
}

}  // namespace game
