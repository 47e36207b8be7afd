/*
 * Runs the start-up loads against two counters: preloadMax holds the jobs to wait for, preloadNow
 * the jobs done. OnEnter requests the table preload and both scripts, and the table's completion
 * callback goes on to the item art, which needs the loaded item table. OnUpdate polls the counters
 * and moves on once they meet. Failures end in ReportFailure, which leaves both counters alone, so
 * a failed job keeps the procedure waiting.
 */
#include "game/procedure/ProcedureLoadDataTable.h"

#include "engine/core/DevicePerformance.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/framework/Asset.h"
#include "engine/render/RenderAssetCache.h"
#include "engine/script/LuaResult.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DataTableComponent.h"
#include "game/lua/LuaComponent.h"
#include "game/procedure/AssetUtility.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ItemAssetPreload.h"
#include "game/procedure/ProcedureChangeScene.h"

namespace game {

ProcedureLoadDataTable::ProcedureLoadDataTable() = default;
ProcedureLoadDataTable::~ProcedureLoadDataTable() = default;

void ProcedureLoadDataTable::OnInit(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnInit(procedureOwner);
  resourceLoader = GameEntry::Services().resource;
}

void ProcedureLoadDataTable::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  engine::Log::Info("PreloadData.");
  // Covers the table, the item art and the hotfix script; the common script adds the fourth below.
  // The art is counted now although it is requested only after the table: otherwise the counters
  // could meet at 3 of 3 before the art had begun.
  preloadMax += 3;

  DataTableComponent* dataTable = GameEntry::DataTable();
  if (dataTable == nullptr) {
    ReportFailure("loading: no table component");
  } else {
    dataTable->PreloadData([this] { OnDataTablePreloaded(); },
                           [this](const std::string& error) { ReportFailure(error); });
  }

  LoadScript(kHotfixScript, false);
  preloadMax += 1;
  LoadScript(kCommonScript, true);
}

void ProcedureLoadDataTable::OnDataTablePreloaded() {
  MarkStartTime("finish PreloadData1");
  preloadNow += 1;
  StartItemAssetLoads();
}

void ProcedureLoadDataTable::StartItemAssetLoads() {
  const DTItem* items = DTItem::Instance();
  engine::RenderAssetCache* cache = engine::RenderAssetCache::Instance();
  // Picks the first missing piece in this order, so one message names one cause. Returning on it
  // leaves the art job uncounted, and loading stays at 3 of 4 at best.
  const char* missing = items == nullptr            ? "item table"
                        : resourceLoader == nullptr ? "resource manager"
                        : cache == nullptr          ? "render asset cache"
                                                    : nullptr;
  if (missing != nullptr) {
    ReportFailure(engine::Format("item art: no {0}", missing));
    return;
  }
  // Held in a member because the loads outlive this call.
  m_itemAssets = std::make_unique<ItemAssetPreload>(*resourceLoader, *cache);
  const engine::PerformanceLevel level = engine::DevicePerformance::GetDevicePerformanceLevel();
  m_itemAssets->Start(
      *items, level, [this] { preloadNow += 1; },
      [this](const std::string& error) { ReportFailure(error); });
}

void ProcedureLoadDataTable::LoadScript(const char* luaName, bool isCommon) {
  LuaComponent* lua = GameEntry::Lua();
  const std::string path = AssetUtility::GetLuaAsset(luaName);
  if (lua == nullptr) {
    ReportFailure(engine::Format("loading {0}: no script host", path));
    return;
  }
  // isCommon is captured by value, since the callback may run after this function has returned.
  const bool started = lua->LoadLua(
      path,
      [this, isCommon](const std::string& assetName, const engine::Asset* asset, float duration,
                       void*) { OnScriptLoaded(assetName, asset, duration, isCommon); },
      nullptr,
      [this](const std::string& assetName, const std::string& error, void*) {
        ReportFailure(engine::Format("script {0} did not load: {1}", assetName, error));
      });
  // A refused request is reported here, a load that fails later by the error callback above.
  if (!started) ReportFailure(engine::Format("script {0} could not be requested", path));
}

void ProcedureLoadDataTable::OnScriptLoaded(const std::string& assetName,
                                            const engine::Asset* asset, float duration,
                                            bool isCommon) {
  LuaComponent* lua = GameEntry::Lua();
  if (isCommon) {
    engine::Log::Info("{}", engine::Format("preload lua=>{0},duration={1}", assetName, duration));
    MarkStartTime("finish LoadLua1");
  }
  // Loading alone does not finish the job: it counts only once the script has run without an
  // error.
  const engine::LuaResult result = lua->RunScript(asset);
  if (!result) {
    ReportFailure(engine::Format("script {0} failed: {1}", assetName, result.error));
    return;
  }
  preloadNow += 1;
  if (isCommon) MarkStartTime("finish LoadLua2");
}

void ProcedureLoadDataTable::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                                      float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  // The first test keeps an empty job list from passing as finished, as 0 of 0 would. After entry,
  // 3 of 4 waits and 4 of 4 goes on.
  if (preloadMax <= 0 || preloadNow < preloadMax) return;
  MarkStartTime("finish All Load");
  // Without an SDK instance the login is skipped, and the scene change is requested all the same.
  if (ZebSDKMgr* sdk = ZebSDKMgr::instance) sdk->UserLogin(sdk->UID, true, nullptr);
  ChangeState<ProcedureChangeScene>(procedureOwner);
}

void ProcedureLoadDataTable::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureLoadDataTable::OnDestroy(ProcedureOwner& procedureOwner) {
  // Item loads still in flight die with the procedure.
  m_itemAssets.reset();
  ProcedureBase::OnDestroy(procedureOwner);
}

void ProcedureLoadDataTable::ReportFailure(const std::string& error) {
  engine::Log::Error("loading stops: {}", error);
  if (m_lastError.empty()) m_lastError = error;
}

}  // namespace game
