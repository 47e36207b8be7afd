#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/HostActivity.h"
#include "engine/host/JsonLinesFile.h"

namespace engine {

// The host on a desktop: a simulated ad provider in place of the phone's mediation SDK, and
// vibration and tracker calls written as JSON lines (vibrate.jsonl, tracker.jsonl) to the data
// directory.
//
// Methods: "loadReward", "showReward", "loadInterstitial", "showInterstitial", "showBanner",
// "closeBanner" (argument: the receiver of the answers), "Vibrate" (milliseconds),
// "trackerData" (action, first and second parameter); CallBool("isInterstitialReady").
//
// Each ad format moves through idle -> loading -> loaded -> showing -> (reload) loading. A load
// takes `loadSeconds` of unscaled time and then succeeds when the format is `ready`; a shown ad
// lasts `adSeconds`, then ends as `rewardedOutcome` says. After a show the provider loads the
// next ad by itself, and a show asked for while nothing is loaded fails and starts a new load,
// as mediation SDKs do.
class DesktopHost : public HostActivity {
 public:
  enum class ShowOutcome { EarnedThenClosed, ClosedThenEarned, ClosedWithoutReward, FailedToShow };

  struct AdFormatConfig {
    bool ready = true;         // whether a load finds an ad
    float loadSeconds = 0.5f;  // unscaled seconds a load takes; 0 loads within the call
  };

  struct Config {
    AdFormatConfig rewarded;
    AdFormatConfig interstitial;
    float adSeconds = 3.0f;  // unscaled length of a shown ad
    ShowOutcome rewardedOutcome = ShowOutcome::EarnedThenClosed;
    bool interstitialFailsToShow = false;
    std::string showError = "Simulated show failure";
    // A window shows the ad to a viewer: the ad then ends only when the viewer closes it
    // (CloseAd), once adSeconds have passed. Headless runs end it after adSeconds by itself.
    bool closedByViewer = false;
    bool bannerLoads = true;
    std::string bannerError = "Simulated banner load failure";
  };

  struct HostCall {
    std::string method;
    Args args;
  };

  explicit DesktopHost(const std::filesystem::path& dataDir);
  DesktopHost(const std::filesystem::path& dataDir, Config config);

  void Call(const std::string& method, const Args& args) override;
  bool CallBool(const std::string& method, const Args& args) override;
  std::string CallString(const std::string& method, const Args& args) override;

  // The provider's settings; changes apply from the next load or show.
  Config& config() { return m_config; }
  const Config& config() const { return m_config; }

  // Every call received (all three forms), in order, known or not, while calls are recorded.
  const std::vector<HostCall>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  // Whether calls are kept for Calls() (on unless switched off). The game's own host switches
  // it off: a run makes calls without end (vibrations, trackers), and only tests read them.
  void SetRecordCalls(bool record) { m_recordCalls = record; }

  bool IsRewardedLoaded() const { return m_rewarded.state == State::Loaded; }
  bool IsInterstitialReady() const { return m_interstitial.state == State::Loaded; }
  bool IsBannerShown() const { return m_bannerShown; }
  // The ad on screen now, if any: whether it is the rewarded one, and the unscaled seconds
  // left before it may be closed (0 once it may).
  struct ShowingAd {
    bool rewarded = false;
    double secondsLeft = 0.0;
  };
  std::optional<ShowingAd> CurrentAd() const;
  // The viewer closes the ad on screen; refused (false) while its countdown runs or when none
  // shows. The ad's answers go out as when it ends by itself.
  bool CloseAd();
  // Vibrations asked for since the last call (the window shakes the screen for each).
  int TakeVibrations() { return std::exchange(m_pendingVibrations, 0); }
  // Unscaled seconds this host has been updated for; the "time" of its JSON lines.
  double Clock() const { return m_clock; }

  const std::filesystem::path& TrackerFile() const { return m_tracker.path(); }
  const std::filesystem::path& VibrateFile() const { return m_vibrate.path(); }

 protected:
  void OnUpdate(float unscaledDt) override;

 private:
  enum class State { Idle, Loading, Loaded, Showing };

  // The answer names of one ad format.
  struct FormatNames {
    const char* loaded;
    const char* failedToLoad;
    const char* shown;
    const char* showFailed;
    const char* closed;
  };

  struct AdFormat {
    const FormatNames* names = nullptr;
    State state = State::Idle;
    double timer = 0.0;
    std::string receiver;
    ShowOutcome outcome = ShowOutcome::EarnedThenClosed;
  };

  const AdFormatConfig& ConfigOf(const AdFormat& format) const;
  void Load(AdFormat& format, const std::string& receiver);
  void StartLoad(AdFormat& format);
  void FinishLoad(AdFormat& format);
  void Show(AdFormat& format, const std::string& receiver, ShowOutcome outcome);
  void FinishShow(AdFormat& format);
  void Advance(AdFormat& format, double dt);

  bool ReceiverArg(const std::string& method, const Args& args, std::string& receiver) const;
  void Vibrate(const Args& args);
  void TrackerData(const Args& args);

  static const FormatNames kRewardedNames;
  static const FormatNames kInterstitialNames;

  Config m_config;
  AdFormat m_rewarded;
  AdFormat m_interstitial;
  bool m_bannerShown = false;
  double m_clock = 0.0;
  int m_pendingVibrations = 0;
  void Record(const std::string& method, const Args& args);

  std::vector<HostCall> m_calls;
  bool m_recordCalls = true;
  JsonLinesFile m_tracker;
  JsonLinesFile m_vibrate;
  std::string m_line;  // the JSON line being written, reused
};

}  // namespace engine
