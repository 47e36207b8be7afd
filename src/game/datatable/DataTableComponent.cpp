/*
 * Loads the binary configuration table and the UI form table through the resource manager and
 * turns the first into lookups that the getters hand out. The two loads run side by side: a
 * success ends in FinishPreloadJob, a failure in FailPreload. The table's path runs from
 * LoadDataTable through OnTableLoaded, which parses it and releases the raw asset, to
 * InitDataTables, which checks the rows and builds the lookups. Lookups are built on row lists
 * inside m_cfgs, so the two are replaced together, lookups first. Start connects language changes,
 * which re-select the texts once a localization exists.
 */
#include "game/datatable/DataTableComponent.h"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/framework/BytesAsset.h"
#include "engine/framework/JsonAsset.h"
#include "game/datatable/CurrLanguageRefreshEvent.h"
#include "game/datatable/DTActiveLanguage.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTItemStack.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DTPlayer.h"
#include "game/datatable/TableCheck.h"
#include "game/datatable/TableTool.h"
#include "game/datatable/UIFormCfgAsset.h"

namespace game {

// Built in this order and destroyed in the reverse one; the localization reads the active
// languages when it selects a language.
struct DataTableComponent::Lookups {
  std::unique_ptr<game::DTActiveLanguage> activeLanguage;
  std::unique_ptr<game::DTLocalization> localization;
  std::unique_ptr<game::DTPlayer> player;
  std::unique_ptr<game::DTBuff> buff;
  std::unique_ptr<game::DTAreaInfo> areaUnlock;
  std::unique_ptr<game::DTAreaPos> areaPos;
  std::unique_ptr<game::DTItem> item;
  std::unique_ptr<game::DTItemStack> itemStack;
};

DataTableComponent::DataTableComponent(engine::ResourceManager& resources,
                                       engine::EventPool& events)
    : m_resources(resources), m_events(events), m_languageRelay(events) {}

// Pending loads are cancelled because their callbacks capture `this`. Event handling stops before
// the lookups go, and the lookups go while m_cfgs, whose rows they were built on, is still whole.
DataTableComponent::~DataTableComponent() {
  if (m_tableLoad != 0) m_resources.CancelLoad(m_tableLoad);
  if (m_formLoad != 0) m_resources.CancelLoad(m_formLoad);
  // Paired with the Subscribe in Start, so a component that was not started has nothing to take
  // back.
  if (m_started)
    m_events.Unsubscribe(CurrLanguageRefreshEvent::EventId, this,
                         &DataTableComponent::OnCurrLanguageRefresh);
  m_languageRelay.Detach();
  m_lookups.reset();
}

// A second call returns at once, which keeps the handler subscribed a single time.
void DataTableComponent::Start() {
  if (m_started) return;
  m_started = true;
  m_events.Subscribe(CurrLanguageRefreshEvent::EventId, this,
                     &DataTableComponent::OnCurrLanguageRefresh);
  // Attached after the subscription, so an event the relay raises finds the handler in place.
  m_languageRelay.Attach();
}

// Like the getters below, answers null until InitDataTables has stored a complete set, and again
// after a failed rebuild. InitDataTables destroys the old set, so a pointer from here must not be
// kept across a reload.
game::DTActiveLanguage* DataTableComponent::DTActiveLanguage() const {
  return m_lookups ? m_lookups->activeLanguage.get() : nullptr;
}
game::DTLocalization* DataTableComponent::DTLocalization() const {
  return m_lookups ? m_lookups->localization.get() : nullptr;
}
game::DTPlayer* DataTableComponent::DTPlayer() const {
  return m_lookups ? m_lookups->player.get() : nullptr;
}
game::DTBuff* DataTableComponent::DTBuff() const {
  return m_lookups ? m_lookups->buff.get() : nullptr;
}
game::DTAreaInfo* DataTableComponent::DTAreaUnlock() const {
  return m_lookups ? m_lookups->areaUnlock.get() : nullptr;
}
game::DTAreaPos* DataTableComponent::DTAreaPos() const {
  return m_lookups ? m_lookups->areaPos.get() : nullptr;
}
game::DTItem* DataTableComponent::DTItem() const {
  return m_lookups ? m_lookups->item.get() : nullptr;
}
game::DTItemStack* DataTableComponent::DTItemStack() const {
  return m_lookups ? m_lookups->itemStack.get() : nullptr;
}

// State left by an earlier preload is reset and the callbacks are stored before either load
// starts, so a load that finishes finds them in place.
void DataTableComponent::PreloadData(Completion onComplete, Failure onFailure) {
  m_onPreloadComplete = std::move(onComplete);
  m_onPreloadFailure = std::move(onFailure);
  m_progressNow = 0;
  m_preloadFailed = false;
  LoadDataTable([this] { FinishPreloadJob(); },
                [this](const std::string& error) { FailPreload(error); });
  LoadUIFormCfg();
}

// Runs once for each load that succeeds: the first call brings the count to 1 and stops there, the
// second reaches 2 and runs the completion. A failed load does not count, so the total then stays
// below the maximum.
void DataTableComponent::FinishPreloadJob() {
  ++m_progressNow;
  if (m_progressNow == PreloadData_progressMax && m_onPreloadComplete) {
    // Taken out first: the completion may start the next procedure, which may preload again.
    Completion done = std::move(m_onPreloadComplete);
    // A moved-from std::function may hold anything, and the test above relies on it being empty.
    m_onPreloadComplete = nullptr;
    done();
  }
}

// Both loads may fail; the flag lets the first error through to the caller, while the second still
// reaches the log and m_lastError by way of ReportFailure.
void DataTableComponent::FailPreload(const std::string& error) {
  if (m_preloadFailed) return;
  m_preloadFailed = true;
  if (m_onPreloadFailure) m_onPreloadFailure(error);
}

bool DataTableComponent::ReportFailure(const std::string& error, const Failure& onFailure) {
  // Stored before the callback runs, so a callback that reads LastError() sees this error.
  m_lastError = error;
  engine::Log::Error("{}", error);
  if (onFailure) onFailure(error);
  return false;
}

void DataTableComponent::LoadDataTable(Completion onComplete, Failure onFailure) {
  engine::LoadAssetCallbacks callbacks;
  callbacks.success = [this, onComplete, onFailure](const std::string&, const engine::Asset* asset,
                                                    float, void*) {
    // Cleared first, because the work below may run the caller's completion, which may start
    // another load and store its id here.
    m_tableLoad = 0;
    OnTableLoaded(asset, onComplete, onFailure);
  };
  callbacks.failure = [this, onFailure](const std::string&, const std::string& error, void*) {
    m_tableLoad = 0;
    ReportFailure(error, onFailure);
  };
  m_tableLoad = m_resources.LoadAsset(kTableAsset, std::move(callbacks));
}

void DataTableComponent::OnTableLoaded(const engine::Asset* asset, const Completion& onComplete,
                                       const Failure& onFailure) {
  // A copy, since the asset is released before the last messages below are put together.
  const std::string source = asset->Path().string();
  const engine::BytesAsset* bytes = asset->AsBytes();
  ConfigPB::Table table;
  std::string error;
  bool parsed = false;
  if (!bytes)
    error = fmt::format("{}: expected raw bytes, got a {} asset", source,
                        engine::AssetKindName(asset->Kind()));
  else
    parsed = TableTool::ParseBytes(bytes->Bytes(), source, &table, &error);
  // The parsed message is all the game keeps; the raw bytes go back at once.
  m_resources.UnloadAsset(asset);
  if (!parsed) {
    ReportFailure(error, onFailure);
    return;
  }
  // The language current now: a change raised before this point was ignored by the handler.
  error = InitDataTables(std::move(table), engine::Localization::CurrLanguage());
  // InitDataTables reports by text, empty meaning success, and does not know the file, so its name
  // is added here.
  if (!error.empty()) {
    ReportFailure(fmt::format("{}: {}", source, error), onFailure);
    return;
  }
  if (onComplete) onComplete();
}

std::string DataTableComponent::InitDataTables(ConfigPB::Table table, engine::Language language) {
  // The old lookups go before the rows are overwritten: DTPlayer's map, for one, points into them.
  m_lookups.reset();
  // The table reaches its final place before any lookup is built, so that pointers into its rows
  // stay valid.
  m_cfgs = std::move(table);
  const std::vector<TableViolation> violations = TableCheck::Run(m_cfgs);
  if (!violations.empty()) {
    // The log gets the full list; the returned text has the count and the first entry, as in
    // "breaks 3 rules; first: ...".
    for (const TableViolation& violation : violations)
      engine::Log::Error("configuration table: {}", violation.ToString());
    m_cfgs.Clear();
    return fmt::format("the configuration table breaks {} rule{}; first: {}", violations.size(),
                       violations.size() == 1 ? "" : "s", violations.front().ToString());
  }
  // Filled as a local and stored at the end, so IsTableReady() stays false while the set is
  // incomplete.
  auto lookups = std::make_unique<Lookups>();
  try {
    // Has to exist before SelectLanguage runs below.
    lookups->activeLanguage = std::make_unique<game::DTActiveLanguage>(m_cfgs.activelanguage());
    lookups->localization = std::make_unique<game::DTLocalization>(m_cfgs.localization());
    lookups->localization->SelectLanguage(language);
    lookups->player = std::make_unique<game::DTPlayer>(m_cfgs.player());
    lookups->buff = std::make_unique<game::DTBuff>(m_cfgs.buff());
    lookups->areaUnlock = std::make_unique<game::DTAreaInfo>(m_cfgs.areainfo());
    lookups->areaPos = std::make_unique<game::DTAreaPos>(m_cfgs.areapos());
    lookups->item = std::make_unique<game::DTItem>(m_cfgs.item());
    lookups->itemStack = std::make_unique<game::DTItemStack>(m_cfgs.itemstack());
  } catch (const std::exception& e) {
    // The check above covers every key rule the lookups enforce; kept so that no fault of
    // the data escapes as an exception.
    lookups.reset();
    // The partial set is gone by now, so no lookup is left pointing at the cleared rows.
    m_cfgs.Clear();
    return fmt::format("the configuration table could not be indexed: {}", e.what());
  }
  m_lookups = std::move(lookups);
  return {};
}

// Replaces the form table held so far, which ends the life of pointers UIFormCfgAsset() gave out
// before.
void DataTableComponent::UseUIFormCfgAsset(std::unique_ptr<game::UIFormCfgAsset> forms) {
  m_uiFormCfgAsset = std::move(forms);
}

// The form half of the preload. It takes no callbacks and reports straight to FinishPreloadJob and
// FailPreload.
void DataTableComponent::LoadUIFormCfg() {
  engine::LoadAssetCallbacks callbacks;
  const Failure fail = [this](const std::string& error) { FailPreload(error); };
  callbacks.success = [this, fail](const std::string&, const engine::Asset* asset, float, void*) {
    m_formLoad = 0;
    const std::string source = asset->Path().string();
    const engine::JsonAsset* json = asset->AsJson();
    std::string error;
    std::optional<game::UIFormCfgAsset> forms;
    if (!json)
      error = fmt::format("{}: expected a JSON asset, got a {} asset", source,
                          engine::AssetKindName(asset->Kind()));
    else
      forms = game::UIFormCfgAsset::FromJson(json->Json(), source, &error);
    // Released ahead of the test, so a rejected file gives its asset back too.
    m_resources.UnloadAsset(asset);
    if (!forms) {
      ReportFailure(error, fail);
      return;
    }
    // Stored before the job is counted, because the completion may run at once and ask for the
    // forms.
    m_uiFormCfgAsset = std::make_unique<game::UIFormCfgAsset>(std::move(*forms));
    FinishPreloadJob();
  };
  callbacks.failure = [this, fail](const std::string&, const std::string& error, void*) {
    m_formLoad = 0;
    ReportFailure(error, fail);
  };
  m_formLoad = m_resources.LoadAsset(kUIFormCfgAsset, std::move(callbacks));
}

void DataTableComponent::OnCurrLanguageRefresh(void*, const CurrLanguageRefreshEvent& e) {
  // Before the table is built there is nothing to rebuild; the load then uses the language
  // current at that moment.
  if (game::DTLocalization* localization = DTLocalization())
    localization->SelectLanguage(e.language);
}

}  // namespace game
