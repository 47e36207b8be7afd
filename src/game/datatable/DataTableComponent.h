#pragma once

#include <functional>
#include <memory>
#include <string>

#include "PbDataTable.pb.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/Localization.h"
#include "engine/framework/ResourceManager.h"
#include "game/datatable/CurrLanguageRelay.h"

namespace game {

class CurrLanguageRefreshEvent;
class DTActiveLanguage;
class DTAreaInfo;
class DTAreaPos;
class DTBuff;
class DTItem;
class DTItemStack;
class DTLocalization;
class DTPlayer;
class UIFormCfgAsset;

// The configuration tables of the run: loads the binary table ("Assets/DataTable/all.bytes")
// and the UI form table ("Assets/Setting/UIFormCfg.json") through the resource manager,
// checks the table (TableCheck), and builds the lookups from it. Reached as
// GameEntry::DataTable(); the lookups also through their own Instance().
//
// A table that fails to load, parse or check stops start-up: the preload never completes,
// the failure callback gets one message naming the file and the first broken rule (row kind,
// row index, field, value), every violation goes to the log, and LastError() keeps the
// message for the launch procedure.
class DataTableComponent {
 public:
  using Completion = std::function<void()>;
  using Failure = std::function<void(const std::string& error)>;

  static constexpr const char* kTableAsset = "Assets/DataTable/all.bytes";
  static constexpr const char* kUIFormCfgAsset = "Assets/Setting/UIFormCfg.json";
  static constexpr int PreloadData_progressMax = 2;  // the table file and the UI form table

  DataTableComponent(engine::ResourceManager& resources, engine::EventPool& events);
  ~DataTableComponent();
  DataTableComponent(const DataTableComponent&) = delete;
  DataTableComponent& operator=(const DataTableComponent&) = delete;

  // Once, after creation: listens for CurrLanguageRefreshEvent and relays the framework's
  // language changes (engine::Localization) as that event.
  void Start();

  // Starts both loads; `onComplete` runs once, when the second has finished (either order).
  // A failed load calls `onFailure` (once per preload) and never completes the preload.
  void PreloadData(Completion onComplete, Failure onFailure = {});
  // Loads, parses, checks and indexes the table file, releases the raw asset, then calls
  // `onComplete` (or `onFailure`).
  void LoadDataTable(Completion onComplete, Failure onFailure = {});
  // Keeps `table` as Cfgs, checks it and builds every lookup in order, selecting `language`
  // for the texts. Returns the empty text on success, else the start-up error (and leaves no
  // table or lookups behind).
  std::string InitDataTables(ConfigPB::Table table, engine::Language language);

  bool IsTableReady() const { return m_lookups != nullptr; }
  // Empty before the table load.
  const ConfigPB::Table& Cfgs() const { return m_cfgs; }

  // The lookups; null before the table is built.
  game::DTActiveLanguage* DTActiveLanguage() const;
  game::DTLocalization* DTLocalization() const;
  game::DTPlayer* DTPlayer() const;
  game::DTBuff* DTBuff() const;
  game::DTAreaInfo* DTAreaUnlock() const;
  game::DTAreaPos* DTAreaPos() const;
  game::DTItem* DTItem() const;
  game::DTItemStack* DTItemStack() const;
  // Null before the UI form table has loaded.
  const game::UIFormCfgAsset* UIFormCfgAsset() const { return m_uiFormCfgAsset.get(); }
  // Keeps a form table read elsewhere (a run that loads no tables, such as a tool's).
  void UseUIFormCfgAsset(std::unique_ptr<game::UIFormCfgAsset> forms);

  int PreloadData_progressNow() const { return m_progressNow; }
  const std::string& LastError() const { return m_lastError; }

 private:
  struct Lookups;

  void LoadUIFormCfg();
  void FinishPreloadJob();
  void FailPreload(const std::string& error);
  void OnTableLoaded(const engine::Asset* asset, const Completion& onComplete,
                     const Failure& onFailure);
  bool ReportFailure(const std::string& error, const Failure& onFailure);
  void OnCurrLanguageRefresh(void* sender, const CurrLanguageRefreshEvent& e);

  engine::ResourceManager& m_resources;
  engine::EventPool& m_events;
  CurrLanguageRelay m_languageRelay;
  bool m_started = false;

  ConfigPB::Table m_cfgs;
  std::unique_ptr<Lookups> m_lookups;
  std::unique_ptr<game::UIFormCfgAsset> m_uiFormCfgAsset;

  int m_progressNow = 0;
  Completion m_onPreloadComplete;
  Failure m_onPreloadFailure;
  bool m_preloadFailed = false;
  std::string m_lastError;

  engine::ResourceManager::LoadId m_tableLoad = 0;
  engine::ResourceManager::LoadId m_formLoad = 0;
};

}  // namespace game
