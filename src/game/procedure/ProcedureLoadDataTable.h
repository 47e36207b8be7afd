#pragma once

#include <memory>
#include <string>

#include "game/procedure/ProcedureBase.h"

namespace engine {
class Asset;
class ResourceManager;
}  // namespace engine

namespace game {

class ItemAssetPreload;

// Loads everything the game needs before its scene, counting finished jobs: the configuration
// table with the UI form table, then the item meshes and materials (one job for all of them);
// the start-up scripts "hotfix" and "common", loaded in parallel and run in the global script
// environment. When every job has finished it logs the user in at the backend and changes to
// the scene change.
//
// A job that fails (a broken table, a missing script or item asset, a script that does not
// run) is a content fault: it is logged with what and where, LastError() keeps the first such
// message, and loading waits for ever, so start-up stops there.
class ProcedureLoadDataTable : public ProcedureBase {
 public:
  static constexpr const char* kHotfixScript = "hotfix";
  static constexpr const char* kCommonScript = "common";

  // The procedure's own loader: the framework's resource manager (set when the machine is
  // built), through which the item art is loaded.
  engine::ResourceManager* resourceLoader = nullptr;
  // Preload jobs started (4 after entry) and finished.
  int preloadMax = 0;
  int preloadNow = 0;

  ProcedureLoadDataTable();
  ~ProcedureLoadDataTable() override;

  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;

  // The first start-up fault met while loading; empty while all is well.
  const std::string& LastError() const { return m_lastError; }
  // Null before the table has loaded.
  const ItemAssetPreload* ItemAssets() const { return m_itemAssets.get(); }

 private:
  void OnDataTablePreloaded();
  void StartItemAssetLoads();
  void LoadScript(const char* luaName, bool isCommon);
  void OnScriptLoaded(const std::string& assetName, const engine::Asset* asset, float duration,
                      bool isCommon);
  void ReportFailure(const std::string& error);

  std::unique_ptr<ItemAssetPreload> m_itemAssets;
  std::string m_lastError;
};

}  // namespace game
