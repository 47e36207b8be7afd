#pragma once

// A whole headless application with the pieces the ads talk to: the real desktop host and its
// simulated ad provider, the backend client and analytics (reports are read back from the
// analytics file), the player data (for the no-ads flag) and a stand-in for the form layer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/app/Application.h"
#include "engine/host/DesktopHost.h"
#include "game/ads/AdMgr.h"
#include "game/ads/InterstitialAdMgr.h"
#include "support/FormLayer.h"
#include "support/TempDir.h"

namespace game {
class AnalyticsMgr;
class ZebSDKMgr;
class DTBuff;
class DTAreaInfo;
class PlayerDataMgr;
}  // namespace game

namespace adstest {

// Frames of a quarter second: sums of it are exact in float, so due times can be compared
// exactly.
inline constexpr float kDt = 0.25f;

// The ad provider of these tests: loads in half a second, ads last one second.
engine::DesktopHost::Config QuickHost();

class AdWorld {
 public:
  struct Options {
    engine::DesktopHost::Config host = QuickHost();
    bool isSkipAd = false;
    bool noAds = false;
  };

  AdWorld() : AdWorld(Options{}) {}
  explicit AdWorld(const Options& options);
  ~AdWorld();
  AdWorld(const AdWorld&) = delete;
  AdWorld& operator=(const AdWorld&) = delete;

  game::AdMgr& Ads() { return *m_ads; }
  engine::DesktopHost& Host() { return app->Desktop(); }
  game::PlayerDataMgr& PlayerData() { return *m_playerData; }
  void SetNoAds(bool noAds);

  // Sets the intervals as the launch version check leaves them, then creates the pacing and
  // ticks it in the procedure step of every frame.
  game::InterstitialAdMgr& StartPacing(int newUserInterval, int interval, bool firstStart = true);
  game::InterstitialAdMgr& Pacing() { return *m_pacing; }

  void Frame() { app->Frame(kDt); }
  // Runs frames until `done` holds (checked after each frame) or `seconds` have passed; true
  // when `done` held.
  bool RunUntil(const std::function<bool()>& done, float seconds);
  void RunSeconds(float seconds);

  // Host calls made so far with this method name.
  int CallCount(std::string_view method) const;
  // The ad reports that reached analytics, in order, as
  // "AdClick:<id>:<type>:<boss>:ok|failed:<desc>" or
  // "AdResult:<id>:<type>:<boss>:finish|fail:<desc>" (desc "-" when absent).
  std::vector<std::string> AdReports();
  int SettingInt(std::string_view key) const;
  bool MusicMuted() const;

  // Opens a form in the "Middle" group and waits for it (true), or closes it (false).
  void ShowMiddleForm(bool show);
  // The toasts that opened: their text and seconds.
  std::vector<std::pair<std::string, float>> Messages() const;

  testsupport::TempDir dir{"stackworks-ads"};
  std::unique_ptr<engine::Application> app;
  std::unique_ptr<testsupport::FormLayer> formLayer;
  // What opened, in order (every form is dismissed at once).
  const testsupport::FormLayer& forms() const { return *formLayer; }

 private:
  ConfigPB::Table m_table;
  std::unique_ptr<game::DTBuff> m_dtBuff;
  std::unique_ptr<game::DTAreaInfo> m_dtAreaInfo;
  std::unique_ptr<game::PlayerDataMgr> m_playerData;
  std::unique_ptr<game::AnalyticsMgr> m_analyticsMgr;
  std::unique_ptr<game::ZebSDKMgr> m_backend;
  std::unique_ptr<game::AdMgr> m_ads;
  std::unique_ptr<game::InterstitialAdMgr> m_pacing;
};

// The verdicts a rewarded caller received, with the frame each came in.
struct Verdicts {
  std::vector<bool> values;
  std::vector<int64_t> frames;

  game::AdMgr::RewardCallback Callback();
};

}  // namespace adstest
