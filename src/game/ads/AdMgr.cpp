#include "game/ads/AdMgr.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/ReferencePool.h"
#include "engine/host/HostActivity.h"
#include "engine/ui/UIManager.h"
#include "game/ads/AdInterstitialAvailableEvent.h"
#include "game/ads/AdInterstitialCloseEvent.h"
#include "game/ads/AdRewardedVideoAvailableEvent.h"
#include "game/ads/InterstitialAdMgr.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"

namespace game {

namespace {

// The host's answers by name. Those that carry an error text get it (empty when absent).
struct AnswerHandler {
  std::string_view method;
  void (AdMgr::*plain)();
  void (AdMgr::*withText)(const std::string&);
};

constexpr std::array<AnswerHandler, 14> kAnswerHandlers{{
    {"onRewardLoaded", nullptr, &AdMgr::onRewardLoaded},
    {"onRewardFailedToLoad", &AdMgr::onRewardFailedToLoad, nullptr},
    {"onRewardShow", &AdMgr::onRewardShow, nullptr},
    {"onRewardUserEarned", &AdMgr::onRewardUserEarned, nullptr},
    {"onRewardClose", &AdMgr::onRewardClose, nullptr},
    {"onRewardShowFailed", nullptr, &AdMgr::onRewardShowFailed},
    {"onInterstitialLoaded", nullptr, &AdMgr::onInterstitialLoaded},
    {"onInterstitialFailedToLoad", &AdMgr::onInterstitialFailedToLoad, nullptr},
    {"onInterstitialShow", &AdMgr::onInterstitialShow, nullptr},
    {"onInterstitialShowFailed", nullptr, &AdMgr::onInterstitialShowFailed},
    {"onInterstitialClick", &AdMgr::onInterstitialClick, nullptr},
    {"onInterstitialClose", &AdMgr::onInterstitialClose, nullptr},
    {"onBannerLoaded", &AdMgr::onBannerLoaded, nullptr},
    {"onBannerFailedToLoad", nullptr, &AdMgr::onBannerFailedToLoad},
}};

ZebSDKMgr* Backend(const char* report) {
  if (ZebSDKMgr::instance == nullptr) {
    engine::Log::Warning("AdMgr: no backend client; report {} dropped", report);
  }
  return ZebSDKMgr::instance;
}

void ReportReadyPlay(const std::string& adId, int adType, bool failed, const std::string& desc) {
  if (ZebSDKMgr* backend = Backend("Ad_ReadyPlay")) {
    backend->Ad_ReadyPlay(adId, adType, AdMgr::AdPlatform, std::string(), failed, desc);
  }
}

void ReportPlayFailed(const std::string& adId, const std::string& desc) {
  if (ZebSDKMgr* backend = Backend("Ad_PlayFailed")) {
    backend->Ad_PlayFailed(adId, AdMgr::kAdTypeRewarded, AdMgr::AdPlatform, 0, desc);
  }
}

void ReportFinishAward(const std::string& adId) {
  if (ZebSDKMgr* backend = Backend("Ad_FinishAward")) {
    backend->Ad_FinishAward(adId, AdMgr::kAdTypeRewarded, AdMgr::AdPlatform, 0, std::nullopt);
  }
}

const std::string kIsInterstitialReady = "isInterstitialReady";
const engine::HostActivity::Args kNoHostArgs;

void FireInterstitialAvailable(AdMgr* sender, bool isAvailable) {
  GameEntry::Event().Fire(sender, AdInterstitialAvailableEvent::create(isAvailable));
}

}  // namespace

AdMgr::AdMgr(bool isSkipAd) : IsSkipAd(isSkipAd) {
  instance = this;
  // The ad events' pools are filled now, so the first ad of a run takes its events from them.
  constexpr size_t kPooledEvents = 4;
  engine::ReferencePool::Reserve<AdInterstitialAvailableEvent>(kPooledEvents);
  engine::ReferencePool::Reserve<AdInterstitialCloseEvent>(kPooledEvents);
  engine::ReferencePool::Reserve<AdRewardedVideoAvailableEvent>(kPooledEvents);
  if (GameEntry::Services().host != nullptr) {
    GameEntry::Host().RegisterReceiver(
        kReceiverName, [this](const std::string& method, const std::optional<std::string>& arg) {
          OnHostAnswer(method, arg);
        });
    m_receiverRegistered = true;
  } else {
    engine::Log::Error("AdMgr: no host activity; ads cannot be requested");
  }
  Initialize();
}

AdMgr::~AdMgr() {
  const engine::EngineServices& services = GameEntry::Services();
  if (m_receiverRegistered && services.host != nullptr) {
    services.host->UnregisterReceiver(kReceiverName);
  }
  // The verdict routine works on this object.
  if (services.routines != nullptr) services.routines->StopAll(this);
  if (instance == this) instance = nullptr;
}

void AdMgr::Initialize() {
  if (IsSkipAd) return;
  engine::Log::Info("Ad Initialize..");
  LoadReward();
  isInitFinish = true;
}

bool AdMgr::PlayerOwnsNoAds() {
  const PlayerDataMgr* playerData = PlayerDataMgr::Instance();
  // Before the record is loaded (and its managers built) nobody owns anything yet.
  if (playerData == nullptr || playerData->listIPlayerDataMgr().empty()) return false;
  return playerData->NormalDataMgr().IsNoAds();
}

bool AdMgr::SkipsAds() const {
  return IsSkipAd || PlayerOwnsNoAds();
}

void AdMgr::SendToHost(const std::string& method) {
  if (GameEntry::Services().host == nullptr) {
    engine::Log::Error("AdMgr: no host activity; {} not sent", method);
    return;
  }
  // Every call names the same receiver: one argument list, made once (as the names are).
  static const engine::HostActivity::Args kArgs{kReceiverName};
  GameEntry::Host().Call(method, kArgs);
}

void AdMgr::RestartInterstitialPacing() {
  if (InterstitialAdMgr::Instance != nullptr) InterstitialAdMgr::Instance->ClearCD();
}

// ---- Rewarded videos ----

void AdMgr::LoadReward() {
  if (IsSkipAd) return;
  SendToHost(HostMethod::loadReward);
}

void AdMgr::PlayAdReward(eAdName adName, RewardCallback callback) {
  PlayAdReward(AdNameText(adName), std::move(callback));
}

void AdMgr::PlayAdReward(const std::string& adName, RewardCallback callback) {
  if (SkipsAds()) {
    if (callback) callback(true);
    return;
  }
  if (!isInitFinish) Initialize();
  // A new request replaces the one in progress, verdict included.
  StopRewardVerdict();
  adName_RewardPlaying = adName;
  onAdRewardFinish = std::move(callback);
  isClose_AdReward = false;
  isDone_AdReward = false;
  bErrorClose = false;
  m_awaitingVerdict = true;
  SendToHost(HostMethod::showReward);
  RestartInterstitialPacing();
  ReportReadyPlay(adName, kAdTypeRewarded, false, std::string());
}

void AdMgr::onRewardLoaded(const std::string& error) {
  (void)error;
}

void AdMgr::onRewardFailedToLoad() {}

void AdMgr::onRewardShow() {}

void AdMgr::onRewardUserEarned() {
  engine::Log::Info("AdMgr RewardedVideoAvailabilityChangedEvent ");
  isDone_AdReward = true;
  if (!m_awaitingVerdict) {
    engine::Log::Info("AdMgr: reward reported for no rewarded video awaiting a verdict; ignored");
    return;
  }
  if (isClose_AdReward) StartRewardVerdict();
}

void AdMgr::onRewardClose() {
  engine::Log::Info("AdMgr RewardedVideoAdClosedEvent ={}", isDone_AdReward ? "True" : "False");
  isClose_AdReward = true;
  // After a failed show (or a verdict) the request is settled already.
  if (!m_awaitingVerdict || bErrorClose) return;
  StartRewardVerdict();
}

void AdMgr::onRewardShowFailed(const std::string& error) {
  engine::Log::Info("AdMgr RewardedVideoAdShowFailedEvent, msg : {}", error);
  ReportPlayFailed(adName_RewardPlaying, "FailedToShow=>" + error);
  bErrorClose = true;
  m_awaitingVerdict = false;
  StopRewardVerdict();
  RewardCallback callback = std::exchange(onAdRewardFinish, nullptr);
  if (callback) callback(false);
  if (engine::UIManager* ui = GameEntry::Services().ui)
    UIExtension::ShowMsg(*ui, std::string(kNotReadyMessage) + error, kNotReadyMessageSeconds);
}

// (Re)starts the wait, so that the verdict comes one frame after the latest report.
void AdMgr::StartRewardVerdict() {
  StopRewardVerdict();
  m_rewardVerdict = GameEntry::Routines().Start(this, RewardVerdict());
}

void AdMgr::StopRewardVerdict() {
  if (GameEntry::Services().routines == nullptr) return;
  GameEntry::Routines().Stop(m_rewardVerdict);
  m_rewardVerdict = {};
}

// Waits until the next frame, so that an earned report that trails the close (or the close
// that trails it) is in before the caller hears the outcome.
engine::Routine AdMgr::RewardVerdict() {
  const int64_t startFrame = engine::Time::frameCount();
  co_await engine::WaitUntil{[startFrame] { return engine::Time::frameCount() > startFrame; }};
  m_rewardVerdict = {};
  m_awaitingVerdict = false;
  if (isDone_AdReward) {
    GrantReward();
  } else {
    FailReward();
  }
}

void AdMgr::GrantReward() {
  const std::string adName = adName_RewardPlaying;
  // Taken out first: the callback may start the next request.
  RewardCallback callback = std::exchange(onAdRewardFinish, nullptr);
  if (callback) callback(true);
  RestartInterstitialPacing();
  ReportFinishAward(adName);
}

void AdMgr::FailReward() {
  ReportPlayFailed(adName_RewardPlaying, "UserClose");
  RewardCallback callback = std::exchange(onAdRewardFinish, nullptr);
  if (callback) callback(false);
}

// ---- Interstitials ----

bool AdMgr::IsInterstitialReady() const {
  // Asked from the pacing's per-frame update: the name and arguments are built at start-up.
  if (GameEntry::Services().host == nullptr) return false;
  return GameEntry::Host().CallBool(kIsInterstitialReady, kNoHostArgs);
}

void AdMgr::EnsureInterstitialLoadRequested() {
  if (loadInterstitialAd_InProgress) return;
  loadInterstitialAd_InProgress = true;
  SendToHost(HostMethod::loadInterstitial);
}

void AdMgr::LoadInterstitialAd(const std::string& adName, bool isAutoPlay_WhenLoaded,
                               AdCallback callback) {
  (void)adName;
  (void)isAutoPlay_WhenLoaded;
  engine::Log::Info("LoadInterstitialAd..");
  if (SkipsAds()) {
    if (callback) callback();
    return;
  }
  if (!isInitFinish) Initialize();
  if (!loadInterstitialAd_InProgress) {
    EnsureInterstitialLoadRequested();
    return;
  }
  // The host keeps an interstitial loaded after the first load, and says so only once; tell
  // the asker that one is already there, or it would wait for a load answer that never comes.
  if (IsInterstitialReady()) FireInterstitialAvailable(this, true);
}

void AdMgr::PlayInterstitialAd(const std::string& adName, AdCallback callback,
                               AdCallback onShowFailed) {
  engine::Log::Info("PlayInterstitialAd..");
  if (SkipsAds()) {
    if (callback) callback();
    return;
  }
  if (!isInitFinish) Initialize();
  adName_Interstitial = adName;
  onInterstitialAdFinish = std::move(callback);
  m_onInterstitialShowFailed = std::move(onShowFailed);
  EnsureInterstitialLoadRequested();
  m_interstitialShowing = true;
  SendToHost(HostMethod::showInterstitial);
}

void AdMgr::onInterstitialLoaded(const std::string& error) {
  (void)error;
  FireInterstitialAvailable(this, true);
}

void AdMgr::onInterstitialFailedToLoad() {}

void AdMgr::onInterstitialShow() {
  engine::Log::Info("InterstitialAdShowSucceededEvent..");
  ReportReadyPlay(adName_Interstitial, kAdTypeInterstitial, false, std::string());
}

void AdMgr::onInterstitialShowFailed(const std::string& error) {
  engine::Log::Info("InterstitialAdShowFailedEvent..");
  ReportReadyPlay(adName_Interstitial, kAdTypeInterstitial, true, error);
  if (!m_interstitialShowing) return;
  // The host need not follow a failed show with a close: the show ends here.
  m_interstitialShowing = false;
  AdCallback onFailed = std::exchange(m_onInterstitialShowFailed, nullptr);
  if (onFailed) onFailed();
}

void AdMgr::onInterstitialClick() {}

void AdMgr::onInterstitialClose() {
  engine::Log::Info("InterstitialAdClosedEvent..");
  if (!m_interstitialShowing) {
    engine::Log::Info("AdMgr: interstitial close without a show in progress; ignored");
    return;
  }
  m_interstitialShowing = false;
  m_onInterstitialShowFailed = nullptr;
  // A copy, so that the callback may start the next interstitial.
  AdCallback callback = onInterstitialAdFinish;
  if (callback) callback();
  GameEntry::Event().Fire(this, AdInterstitialCloseEvent::Create());
}

// ---- Banner ----

std::string AdMgr::BannerName() const {
  if (!adName_Banner || adName_Banner->empty()) return kDefaultBannerName;
  return *adName_Banner;
}

void AdMgr::ShowBanner(const std::string& adName, BannerSize size, AdBannerPosition position,
                       std::optional<int> width, std::optional<int> height) {
  (void)size;
  (void)position;
  (void)width;
  (void)height;
  if (SkipsAds()) return;
  adName_Banner = adName;
  SendToHost(HostMethod::showBanner);
}

// Both forms take the banner away; neither shows it again.
void AdMgr::displayBanner() {
  SendToHost(HostMethod::closeBanner);
}

void AdMgr::hideBanner() {
  SendToHost(HostMethod::closeBanner);
}

void AdMgr::onBannerLoaded() {
  ReportReadyPlay(BannerName(), kAdTypeBanner, false, std::string());
}

void AdMgr::onBannerFailedToLoad(const std::string& error) {
  ReportReadyPlay(BannerName(), kAdTypeBanner, true, error);
}

// ---- Host answers ----

void AdMgr::OnHostAnswer(const std::string& method, const std::optional<std::string>& arg) {
  for (const AnswerHandler& handler : kAnswerHandlers) {
    if (handler.method != method) continue;
    if (handler.withText != nullptr) {
      (this->*handler.withText)(arg.value_or(std::string()));
    } else {
      (this->*handler.plain)();
    }
    return;
  }
  engine::Log::Warning("AdMgr: unknown host answer \"{}\" ignored", method);
}

}  // namespace game
