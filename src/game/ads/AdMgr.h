#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/framework/Routine.h"
#include "engine/framework/Routines.h"
#include "engine/scene/Trackable.h"
#include "game/ads/eAdName.h"

namespace game {

// The one door to the ad layer, alive for the whole run. It asks the host activity to load and
// show ads (every call carries the receiver name "AdMgr"), handles the host's answers by
// method name, tells a rewarded video's caller whether the reward was earned, and reports every
// ad step to the backend client. A player with the no-ads entitlement (or IsSkipAd) sees no
// ads: rewarded requests succeed at once, interstitial and banner requests only call back.
//
// Rewarded videos: the host reports "earned" and "closed" in either order. The verdict is
// given one frame after the close (or after the earned report, when that comes second), so an
// earned report that trails the close still counts; the caller hears exactly one verdict per
// request, and reports that arrive after it are ignored.
//
// Interstitials: "loadInterstitial" is sent at most once per run; keeping one loaded afterwards
// is the host's task. A loaded interstitial is announced with AdInterstitialAvailableEvent.
// A failed show ends the show (the caller's failure callback runs); a close that follows a
// failure, or arrives with no show in progress, is ignored.
class AdMgr : public engine::Trackable {
 public:
  enum class AdBannerPosition { TOP = 1, BOTTOM = 2 };
  enum class BannerSize { Custom = 0, BANNER = 1, LARGE = 2, RECTANGLE = 3, SMART = 4 };

  using RewardCallback = std::function<void(bool success)>;
  using AdCallback = std::function<void()>;

  // The ad network tag of every report.
  static constexpr const char* AdPlatform = "IS";
  // The receiver the host answers to.
  static constexpr const char* kReceiverName = "AdMgr";
  // Ad type codes of the reports.
  static constexpr int kAdTypeBanner = 1;
  static constexpr int kAdTypeRewarded = 2;
  static constexpr int kAdTypeInterstitial = 3;
  static constexpr const char* kDefaultBannerName = "banner";
  static constexpr const char* kNotReadyMessage = "advertisement is not ready yet.";
  static constexpr float kNotReadyMessageSeconds = 2.0f;

  static inline AdMgr* instance = nullptr;

  // Every ad request is skipped as if the player owned no-ads (scene setup or scripts).
  bool IsSkipAd = false;
  // The first rewarded load has been requested.
  bool isInitFinish = false;
  // The rewarded video in progress: its placement, the caller's callback (cleared once the
  // caller has its verdict) and what the host has reported so far. A request without a
  // callback is settled (and reported) all the same.
  std::string adName_RewardPlaying;
  RewardCallback onAdRewardFinish;
  bool isClose_AdReward = false;
  bool isDone_AdReward = false;
  // The rewarded video failed to show; a later close is not reported again.
  bool bErrorClose = false;
  // An interstitial load was requested in this run (set once, never cleared).
  bool loadInterstitialAd_InProgress = false;
  std::string adName_Interstitial;
  // The caller's callback of the current interstitial; kept after use.
  AdCallback onInterstitialAdFinish;
  std::optional<std::string> adName_Banner;

  // Stores the instance, registers the host receiver and runs Initialize.
  explicit AdMgr(bool isSkipAd = false);
  ~AdMgr();
  AdMgr(const AdMgr&) = delete;
  AdMgr& operator=(const AdMgr&) = delete;

  // Unless IsSkipAd: asks the host for the first rewarded load.
  void Initialize();

  // True when ads are off for this player: IsSkipAd, or the no-ads entitlement of the loaded
  // player data.
  bool SkipsAds() const;
  static bool PlayerOwnsNoAds();

  // ---- Rewarded videos ----
  void PlayAdReward(eAdName adName, RewardCallback callback);
  void PlayAdReward(const std::string& adName, RewardCallback callback);
  bool IsRewardedVideoAvailable() const { return true; }
  void LoadReward();

  // ---- Interstitials ----
  bool IsInterstitialVideoAvailable() const { return true; }
  // The mediation SDK's own answer: is an interstitial loaded and ready to show now.
  bool IsInterstitialReady() const;
  // Requests the run's one interstitial load; when it was requested before and an interstitial
  // is ready, announces it with AdInterstitialAvailableEvent. Name and flag are not used.
  void LoadInterstitialAd(const std::string& adName, bool isAutoPlay_WhenLoaded,
                          AdCallback callback);
  // Shows an interstitial: `callback` runs when it closes, `onShowFailed` (optional) when the
  // host reports it could not be shown.
  void PlayInterstitialAd(const std::string& adName, AdCallback callback,
                          AdCallback onShowFailed = nullptr);
  bool IsInterstitialShowing() const { return m_interstitialShowing; }

  // ---- Banner ----
  // Size, position and custom dimensions are not passed on to the host.
  void ShowBanner(const std::string& adName, BannerSize size, AdBannerPosition position,
                  std::optional<int> width = std::nullopt,
                  std::optional<int> height = std::nullopt);
  void displayBanner();
  void hideBanner();

  // ---- Host answers ----
  // Handles one answer by its method name; an unknown name is logged and ignored.
  void OnHostAnswer(const std::string& method, const std::optional<std::string>& arg);

  void onRewardLoaded(const std::string& error);
  void onRewardFailedToLoad();
  void onRewardShow();
  void onRewardUserEarned();
  void onRewardClose();
  void onRewardShowFailed(const std::string& error);
  void onInterstitialLoaded(const std::string& error);
  void onInterstitialFailedToLoad();
  void onInterstitialShow();
  void onInterstitialShowFailed(const std::string& error);
  void onInterstitialClick();
  void onInterstitialClose();
  void onBannerLoaded();
  void onBannerFailedToLoad(const std::string& error);

  // A rewarded video was asked for and its caller has not had the outcome yet.
  bool IsRewardAwaitingVerdict() const { return m_awaitingVerdict; }

 private:
  // The host's ad methods, made once.
  struct HostMethod {
    static inline const std::string loadReward = "loadReward";
    static inline const std::string showReward = "showReward";
    static inline const std::string loadInterstitial = "loadInterstitial";
    static inline const std::string showInterstitial = "showInterstitial";
    static inline const std::string showBanner = "showBanner";
    static inline const std::string closeBanner = "closeBanner";
  };
  void SendToHost(const std::string& method);
  void EnsureInterstitialLoadRequested();
  void StartRewardVerdict();
  engine::Routine RewardVerdict();
  void GrantReward();
  void FailReward();
  void StopRewardVerdict();
  static void RestartInterstitialPacing();
  std::string BannerName() const;

  engine::RoutineHandle m_rewardVerdict;
  AdCallback m_onInterstitialShowFailed;
  bool m_awaitingVerdict = false;
  bool m_interstitialShowing = false;
  bool m_receiverRegistered = false;
};

}  // namespace game
