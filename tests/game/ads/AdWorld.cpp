/*
 * Builds and drives a complete headless application for the ad tests. The constructor brings up
 * the services, then the backend, the ads and the player data, and the destructor takes them down
 * in an explicit order. Tests advance the world in fixed frames and read results back from the
 * recorded host calls, the analytics file, the settings and the form layer. Globe and GameEntry
 * are shared across the process, so worlds must follow one another, not overlap.
 */
#include "AdWorld.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/framework/SettingStore.h"
#include "engine/framework/SoundManager.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "engine/ui/UIManager.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"
#include "game/ui/show_msg_userdata.h"

namespace adstest {

namespace {

constexpr const char* kTestKey = "0123456789abcdef0123456789abcdef";

engine::ApplicationOptions AppOptions(const testsupport::TempDir& dir) {
  engine::ApplicationOptions options;
  options.dataDir = dir.path();
  // The shipped forms (the no-ads offer, the toast) open from the source content.
  options.contentRoot = std::string(STACKWORKS_SOURCE_DIR) + "/content";
  options.consoleLog = false;
  return options;
}

game::ClientConfig TestClientConfig(const std::filesystem::path& dir) {
  const nlohmann::json doc = {
      {"baseUrl", "http://127.0.0.1:9/plimo/"}, {"bossId", "84933"}, {"appVersion", "1.0.0"}};
  // Only the sign key name gets an answer; other names yield nullopt, so nothing from the
  // machine's own environment enters through this lookup.
  return game::ClientConfig::FromJson(doc, dir / "client.json", [](const char* name) {
    return std::string(name) == game::ClientConfig::kSignKeyEnv
               ? std::optional<std::string>(kTestKey)
               : std::nullopt;
  });
}

std::string Text(const nlohmann::json& properties, const char* key) {
  // The check must come first: operator[] on a const json object has no defined result for a
  // missing key.
  if (!properties.contains(key)) return "-";
  const nlohmann::json& value = properties[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

engine::DesktopHost::Config QuickHost() {
  engine::DesktopHost::Config config;
  config.rewarded.loadSeconds = 0.5f;
  config.interstitial.loadSeconds = 0.5f;
  config.adSeconds = 1.0f;
  return config;
}

AdWorld::AdWorld(const Options& options) {
  app = std::make_unique<engine::Application>(AppOptions(dir));
  game::GameEntry::InitBuiltinComponents(app->Services());
  game::Globe::Reset();
  app->Desktop().config() = options.host;
  app->Desktop().SetRecordCalls(true);  // the ad tests read the host calls
  // MusicMuted dereferences this group without a null check, so the group has to exist from the
  // start.
  app->Services().sound->AddSoundGroup("Music", false, false, 1.0f, 1);
  formLayer = std::make_unique<testsupport::FormLayer>(*app);

  m_table.add_areainfo()->set_areaid(0);
  m_dtBuff = std::make_unique<game::DTBuff>(m_table.buff());
  m_dtAreaInfo = std::make_unique<game::DTAreaInfo>(m_table.areainfo());

  m_analyticsMgr = std::make_unique<game::AnalyticsMgr>();
  m_backend = std::make_unique<game::ZebSDKMgr>(TestClientConfig(dir.path()));
  m_backend->Start();

  // The ad component exists from the launch scene on, before the player data is loaded.
  m_ads = std::make_unique<game::AdMgr>(options.isSkipAd);
  m_playerData = std::make_unique<game::PlayerDataMgr>();
  m_playerData->Init();
  SetNoAds(options.noAds);
}

AdWorld::~AdWorld() {
  // m_pacing is null when StartPacing was not called. The frame hook stays registered and
  // dereferences m_pacing, so no frame may run after the reset below.
  if (m_pacing) m_pacing->UnInit();
  m_pacing.reset();
  m_ads.reset();
  m_playerData->UnInit();
  m_playerData.reset();
  m_backend.reset();
  m_analyticsMgr.reset();
  formLayer.reset();
  app->Services().routines->StopEverything();
  game::GameEntry::Clear();
  game::Globe::Reset();
  app.reset();
}

void AdWorld::SetNoAds(bool noAds) {
  m_playerData->NormalDataMgr().IsNoAds(noAds);
}

// Call it once per world: a second call would replace m_pacing without UnInit and add another
// hook, so the new object would be ticked twice per frame. With 5, 3 and firstStart true the
// current interval is 5; with false it is 3.
game::InterstitialAdMgr& AdWorld::StartPacing(int newUserInterval, int interval, bool firstStart) {
  game::Globe::AdOut_Interval = interval;
  game::Globe::AdOut_Interval_NewUser = newUserInterval;
  game::Globe::AdOut_Interval_Curr = firstStart ? newUserInterval : interval;
  m_pacing = std::make_unique<game::InterstitialAdMgr>();
  m_pacing->Init();
  app->AddHook(engine::FrameStep::Procedure,
               [this](float dt, float unscaledDt) { m_pacing->Update(dt, unscaledDt); });
  return *m_pacing;
}

bool AdWorld::RunUntil(const std::function<bool()>& done, float seconds) {
  // The condition is tested after a frame, so one frame runs even if it already holds, while a
  // duration of zero or less runs none and returns false. Partial steps round up: 0.3 seconds
  // takes two frames.
  for (float t = 0.0f; t < seconds; t += kDt) {
    Frame();
    if (done()) return true;
  }
  return false;
}

void AdWorld::RunSeconds(float seconds) {
  RunUntil([] { return false; }, seconds);
}

int AdWorld::CallCount(std::string_view method) const {
  int count = 0;
  for (const auto& call : app->Desktop().Calls()) {
    if (call.method == method) ++count;
  }
  return count;
}

std::vector<std::string> AdWorld::AdReports() {
  // Reports may still be buffered, so they are flushed before the file is opened. It is read from
  // its start each time, so the result includes reports returned by earlier calls.
  app->LocalAnalytics().Flush();
  std::vector<std::string> reports;
  std::ifstream in(app->LocalAnalytics().FilePath());
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const nlohmann::json record = nlohmann::json::parse(line);
    const std::string event = record.value("event", "");
    if (record.value("type", "") != "track" || (event != "AdClick" && event != "AdResult")) {
      continue;
    }
    const nlohmann::json& p = record["properties"];
    // A missing flag reads as false, which means "ok" for a click but "fail" for a result.
    const std::string outcome = event == "AdClick"
                                    ? (p.value("IsLoadFailed", false) ? "failed" : "ok")
                                    : (p.value("IsFinish", false) ? "finish" : "fail");
    reports.push_back(event + ":" + Text(p, "AdId") + ":" + Text(p, "AdType") + ":" +
                      Text(p, "AdBoss") + ":" + outcome + ":" + Text(p, "FailedDesc"));
  }
  return reports;
}

int AdWorld::SettingInt(std::string_view key) const {
  return app->Services().setting->GetInt(key, 0);
}

bool AdWorld::MusicMuted() const {
  return app->Services().sound->GetSoundGroup("Music")->Mute();
}

game::AdMgr::RewardCallback Verdicts::Callback() {
  // The callback holds a pointer to this object, so the Verdicts must stay in place for as long as
  // the callback can be called.
  return [this](bool success) {
    values.push_back(success);
    frames.push_back(engine::Time::frameCount());
  };
}

}  // namespace adstest

namespace adstest {

void AdWorld::ShowMiddleForm(bool show) {
  engine::UIManager& ui = *app->Services().ui;
  // Set before opening, because the form layer otherwise dismisses a form as soon as it opens.
  formLayer->keepOpen = show;
  if (show) {
    game::UIExtension::OpenUIForm(ui, "UISettings");
    ui.Update(0.0f, 0.0f);  // the open completes now, not in the next frame
  } else if (engine::UIFormLogic* form = ui.GetUIForm("Assets/Res/UI/UISettings")) {
    form->Close();
  }
}

std::vector<std::pair<std::string, float>> AdWorld::Messages() const {
  std::vector<std::pair<std::string, float>> out;
  for (size_t i = 0; i < formLayer->opened.size(); ++i) {
    if (formLayer->opened[i] != "show_msg") continue;
    // The opened and userData lists share an index. The pointer form of any_cast gives null for
    // another type, so such an entry is skipped instead of throwing.
    if (const auto* m = std::any_cast<game::show_msg_userdata>(&formLayer->userData[i]))
      out.emplace_back(m->msg, m->durtion);
  }
  return out;
}

}  // namespace adstest
