/*
 * Assembles the game on top of an engine application and takes it apart again. The constructor
 * publishes the engine services through GameEntry, registers component types, applies language and
 * performance overrides, creates and starts the game's own components, and only then starts the
 * procedure machine, which needs the rest in place. The destructor begins with the procedures and
 * clears GameEntry near the end, because the steps between still use it. The remaining methods
 * report the current procedure and any start-up error.
 */
#include "game/procedure/GameLauncher.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/SettingStore.h"
#include "engine/render/RenderAssetCache.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UIManager.h"
#include "game/ads/AdMgr.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/Globe.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/camera/CameraComponents.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/WorldTextLocalization.h"
#include "game/guide/GuideActions.h"
#include "game/lua/LuaComponent.h"
#include "game/map/MapComponents.h"
#include "game/map/rest/RestPlaces.h"
#include "game/map/workstations/Workstations.h"
#include "game/player/ItemInstanceAssets.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/player/PlayerComponents.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ProcedureChangeScene.h"
#include "game/procedure/ProcedureLaunch.h"
#include "game/procedure/ProcedureLoadDataTable.h"
#include "game/procedure/ProcedureTestGame.h"
#include "game/staff/HiredStaff.h"
#include "game/staff/MakerStaffSpawner.h"
#include "game/staff/StaffComponents.h"
#include "game/ui/GameForms.h"
#include "game/ui/UIFormComponents.h"

namespace game {
namespace {

// Moves a supplied configuration out of the options, so options.clientConfig must not be read
// again afterwards.
ClientConfig LoadClientConfig(GameLaunchOptions& options) {
  if (options.clientConfig) return std::move(*options.clientConfig);
  return ClientConfig::LoadDefault();
}

}  // namespace

GameLauncher::GameLauncher(engine::Application& app, GameLaunchOptions options) : m_app(app) {
  // Read first: a configuration that cannot be read leaves nothing half-built.
  const ClientConfig config = LoadClientConfig(options);
  s_instance = this;
  // A new run: the run-wide start-up values start over.
  Globe::Reset();
  ZebSDKMgr::recordTime.reset();

  // Comes before the steps below because ApplyDeviceOverrides reads GameEntry::Setting and
  // CreateComponents takes Resource and Event from GameEntry.
  GameEntry::InitBuiltinComponents(app.Services());
  RegisterGameComponentTypes();
  // A cache that already exists is used as it is. m_renderAssets then stays null, so the
  // destructor's reset leaves that other owner's cache alone.
  if (engine::RenderAssetCache::Instance() == nullptr)
    m_renderAssets = std::make_unique<engine::RenderAssetCache>();
  ApplyDeviceOverrides(options);
  CreateComponents(config);
  StartComponents();
  StartProcedures();
}

GameLauncher::~GameLauncher() {
  // Reverse order: the procedures leave first (the game procedure releases its managers).
  if (m_proceduresStarted && GameEntry::Services().procedure != nullptr)
    GameEntry::Procedure().Shutdown();
  // Shown entities are game logic: they leave while the game's services are still there.
  if (engine::EntityManager* entities = GameEntry::Services().entity)
    entities->HideAllLoadedEntities();
  // The hook's lambda captures this and uses m_analytics, so it must be gone before either is
  // destroyed; 0 means no hook was added.
  if (m_analyticsHook != 0) m_app.RemoveHook(m_analyticsHook);
  // The forms' scripts go before their host.
  GameForms::Uninstall(GameEntry::Services().ui);
  m_lua->Unhook();
  // The accessor is emptied before the object is destroyed, so GameEntry::Lua() does not hand out
  // a dangling pointer; the data tables follow the same order.
  GameEntry::SetLua(nullptr);
  m_lua.reset();
  GameEntry::SetDataTable(nullptr);
  m_dataTable.reset();
  m_ads.reset();
  m_sdk.reset();
  m_analytics.reset();
  ItemInstanceAssets::Clear();
  m_renderAssets.reset();
  // Only overrides that this launcher set are lifted; one set elsewhere stays in force.
  if (m_setPerformanceOverride) engine::DevicePerformance::SetOverride(std::nullopt);
  if (m_setLanguageOverride) engine::Localization::SetSystemLanguageOverride(std::nullopt);
  GameEntry::Clear();
  // If a newer launcher has already put itself in s_instance, it must not be erased here.
  if (s_instance == this) s_instance = nullptr;
}

void GameLauncher::RegisterGameComponentTypes() {
  RegisterMapComponents();
  // Each workstation type enters the map registry's type table before the map is built.
  RegisterWorkstations();
  RegisterRestPlace();
  RegisterStaffComponents();
  // Item handlers seat their maker staff through the staff side.
  MakerStaffSpawner::Install();
  // Hired staff, their stations, the coffee loop and the staff's tree tasks.
  HiredStaff::Register();
  // The tutorial's guide actions and pointer.
  GuideActions::Register();
  RegisterLocalizationComponents(engine::ComponentRegistry::Default());
  RegisterPlayerComponents();
  RegisterCameraComponents();
  RegisterUIFormComponents();
}

// Tries the text as a language name first and as a locale second. Unknown becomes nullopt, so the
// caller can warn and fall back to the system language.
std::optional<engine::Language> GameLauncher::ParseLanguageText(std::string_view text) {
  if (const std::optional<engine::Language> named = engine::Localization::ParseLanguage(text))
    return named;
  const engine::Language fromLocale = engine::Localization::LanguageFromLocale(text);
  if (fromLocale == engine::Language::Unknown) return std::nullopt;
  return fromLocale;
}

// For language and performance level alike, a launch option wins over the stored setting. The
// setting is parsed only when no option is given, so a bad text beside an option logs nothing. An
// empty text counts as not set, and one that cannot be parsed logs a warning and sets no override.
void GameLauncher::ApplyDeviceOverrides(const GameLaunchOptions& options) {
  engine::SettingStore& settings = GameEntry::Setting();

  std::optional<engine::Language> language = options.systemLanguage;
  const std::string languageText = settings.GetString(kSystemLanguageSetting);
  if (!language && !languageText.empty()) {
    language = ParseLanguageText(languageText);
    if (!language)
      engine::Log::Warning("setting {}: \"{}\" names no language; the system language is used",
                           kSystemLanguageSetting, languageText);
  }
  if (language) {
    engine::Localization::SetSystemLanguageOverride(language);
    m_setLanguageOverride = true;
  }

  std::optional<engine::PerformanceLevel> level = options.performanceLevel;
  const std::string levelText = settings.GetString(kPerformanceLevelSetting);
  if (!level && !levelText.empty()) {
    level = engine::DevicePerformance::ParseLevel(levelText);
    if (!level)
      engine::Log::Warning("setting {}: \"{}\" is not low, mid or high; the measured level is used",
                           kPerformanceLevelSetting, levelText);
  }
  if (level) {
    engine::DevicePerformance::SetOverride(level);
    m_setPerformanceOverride = true;
  }
}

// Only constructs; starting is left to StartComponents, so by then all five objects exist.
// GameEntry gets raw pointers while the launcher keeps ownership. The destructor releases them in
// the reverse of this order.
void GameLauncher::CreateComponents(const ClientConfig& config) {
  m_analytics = std::make_unique<AnalyticsMgr>();
  m_sdk = std::make_unique<ZebSDKMgr>(config);
  m_ads = std::make_unique<AdMgr>();
  m_dataTable = std::make_unique<DataTableComponent>(GameEntry::Resource(), GameEntry::Event());
  m_lua = std::make_unique<LuaComponent>();
  GameEntry::SetDataTable(m_dataTable.get());
  GameEntry::SetLua(m_lua.get());
}

void GameLauncher::StartComponents() {
  m_sdk->Start();
  m_dataTable->Start();
  m_lua->HookInto(m_app);
  // An engine set without a UI manager runs without the game's forms.
  if (engine::UIManager* ui = GameEntry::Services().ui) GameForms::Install(*ui, m_lua.get());
  // After every per-frame update, in this order: the instanced item drawing, then the
  // analytics flush (at most one per frame).
  m_analyticsHook = m_app.AddHook(engine::FrameStep::LateUpdate, [this](float, float) {
    if (MapItemRendererMgr* items = MapItemRendererMgr::Instance()) items->LateUpdate();
    if (m_analytics) m_analytics->LateUpdate();
  });
}

void GameLauncher::StartProcedures() {
  std::vector<std::unique_ptr<engine::ProcedureBase>> procedures;
  procedures.push_back(std::make_unique<ProcedureLaunch>());
  procedures.push_back(std::make_unique<ProcedureLoadDataTable>());
  procedures.push_back(std::make_unique<ProcedureChangeScene>());
  procedures.push_back(std::make_unique<ProcedureTestGame>());
  engine::ProcedureManager& manager = GameEntry::Procedure();
  manager.Initialize(std::move(procedures));
  // Set before the start is attempted, so the destructor shuts the manager down even when
  // ProcedureLaunch did not start.
  m_proceduresStarted = true;
  if (!manager.StartProcedure<ProcedureLaunch>())
    engine::Log::Error("launch: the procedure machine did not start");
}

engine::ProcedureBase* GameLauncher::CurrentProcedure() const {
  // Reads the pointer from Services() because GameEntry::Procedure() would dereference null when
  // there is no manager.
  const engine::ProcedureManager* manager = GameEntry::Services().procedure;
  return manager != nullptr ? manager->CurrentProcedure() : nullptr;
}

// Keep this in step with the list in StartProcedures: a procedure added only there is reported as
// "none".
std::string_view GameLauncher::CurrentProcedureName() const {
  if (IsIn<ProcedureLaunch>()) return "ProcedureLaunch";
  if (IsIn<ProcedureLoadDataTable>()) return "ProcedureLoadDataTable";
  if (IsIn<ProcedureChangeScene>()) return "ProcedureChangeScene";
  if (IsIn<ProcedureTestGame>()) return "ProcedureTestGame";
  return "none";
}

// A table loading error takes precedence over one from the game procedure. An empty string means
// that no error is recorded, or that there is no procedure manager to ask.
std::string GameLauncher::StartupError() const {
  const engine::ProcedureManager* manager = GameEntry::Services().procedure;
  if (manager == nullptr) return std::string();
  if (const auto* loading = manager->GetProcedure<ProcedureLoadDataTable>();
      loading != nullptr && !loading->LastError().empty())
    return loading->LastError();
  const auto* game = manager->GetProcedure<ProcedureTestGame>();
  return game != nullptr ? game->StartupError() : std::string();
}

}  // namespace game
