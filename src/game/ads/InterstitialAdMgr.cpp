#include "game/ads/InterstitialAdMgr.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SettingStore.h"
#include "engine/framework/SoundManager.h"
#include "engine/ui/UIManager.h"
#include "game/ads/AdInterstitialAvailableEvent.h"
#include "game/ads/AdMgr.h"
#include "game/backend/Globe.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"

namespace game {

namespace {

constexpr const char* kMusicGroup = "Music";

}  // namespace

InterstitialAdMgr::~InterstitialAdMgr() {
  UnInit();
}

void InterstitialAdMgr::Init() {
  UnInit();  // a second Init starts over instead of listening twice
  Instance = this;
  m_initialized = true;
  GameEntry::Event().Subscribe(AdInterstitialAvailableEvent::EventId, this,
                               &InterstitialAdMgr::OnAdInterstitialAvailableEvent);
}

void InterstitialAdMgr::UnInit() {
  if (!m_initialized) return;
  m_initialized = false;
  if (GameEntry::Services().event != nullptr) {
    GameEntry::Event().Unsubscribe(AdInterstitialAvailableEvent::EventId, this,
                                   &InterstitialAdMgr::OnAdInterstitialAvailableEvent);
  }
  if (isPlaying) {
    isPlaying = false;
    MuteMusic(false);
  }
  m_play = 0;  // answers to a show still on screen no longer belong to this object
  if (Instance == this) Instance = nullptr;
}

void InterstitialAdMgr::ClearCD() {
  totalSeconds_toPlayAd = 0.0f;
  isToPlayAd = false;
}

bool InterstitialAdMgr::PacingGroupShowsForm() {
  const engine::UIManager* ui = GameEntry::Services().ui;
  return ui != nullptr && UIExtension::HasShowingUIForm(*ui, kPacingGroup);
}

bool InterstitialAdMgr::IsHeldBack() const {
  const AdMgr* ads = AdMgr::instance;
  return ads == nullptr || isPlaying || ads->SkipsAds() ||
         PacingGroupShowsForm() || m_isMapUnlockUI_ing;
}

void InterstitialAdMgr::Update(float elapseSeconds, float realElapseSeconds) {
  (void)elapseSeconds;
  if (!m_initialized || IsHeldBack()) return;
  if (!isToPlayAd) Accumulate(realElapseSeconds);
  if (CanPlayNow()) Play();
}

void InterstitialAdMgr::Accumulate(float realElapseSeconds) {
  totalSeconds_toPlayAd += realElapseSeconds;
  if (totalSeconds_toPlayAd <= static_cast<float>(Globe::AdOut_Interval_Curr)) return;
  // Only the first interval of a run may be the new player's one.
  if (Globe::AdOut_Interval_Curr != Globe::AdOut_Interval) {
    Globe::AdOut_Interval_Curr = Globe::AdOut_Interval;
  }
  isToPlayAd = true;
  isLoading = true;
  totalSeconds_toPlayAd = 0.0f;
  isAvaliable = AdMgr::instance->IsInterstitialVideoAvailable();
  AdMgr::instance->LoadInterstitialAd(std::string(), false, nullptr);
}

bool InterstitialAdMgr::CanPlayNow() const {
  return !isLoading && isToPlayAd && isAvaliable && AdMgr::instance->IsInterstitialReady();
}

void InterstitialAdMgr::Play() {
  isToPlayAd = false;
  totalSeconds_toPlayAd = 0.0f;
  isAvaliable = false;
  isPlaying = true;
  MuteMusic(true);
  const uint64_t play = m_play = ++s_lastPlay;
  // The answers look the live object up: this one may be gone by the time the ad ends.
  AdMgr::instance->PlayInterstitialAd(
      std::string(),
      [play] {
        if (Instance != nullptr) Instance->OnPlayClosed(play);
      },
      [play] {
        if (Instance != nullptr) Instance->OnPlayFailed(play);
      });
}

void InterstitialAdMgr::EndPlay() {
  m_play = 0;
  isPlaying = false;
  isToPlayAd = false;
  totalSeconds_toPlayAd = 0.0f;
  MuteMusic(false);
}

void InterstitialAdMgr::OnPlayClosed(uint64_t play) {
  if (play != m_play) return;
  EndPlay();
  OfferNoAdsOnce();
}

// A show that failed ends like a close, but the player saw no ad: no offer.
void InterstitialAdMgr::OnPlayFailed(uint64_t play) {
  if (play != m_play) return;
  EndPlay();
}

void InterstitialAdMgr::OfferNoAdsOnce() {
  engine::SettingStore& settings = GameEntry::Setting();
  if (settings.GetBool(kShowAskBuyNoAdsKey, false)) return;
  engine::UIManager* ui = GameEntry::Services().ui;
  // Only an offer that really opened counts: otherwise it stays due for the next interstitial.
  if (ui == nullptr || !UIExtension::OpenUIForm(*ui, kAskBuyNoAdsForm)) return;
  settings.SetBool(kShowAskBuyNoAdsKey, true);
  settings.Save();
}

void InterstitialAdMgr::OnAdInterstitialAvailableEvent(void* sender,
                                                       const AdInterstitialAvailableEvent& e) {
  (void)sender;
  isAvaliable = e.IsAvailable;
  if (e.IsAvailable) isLoading = false;
}

// Only when the player has music enabled: otherwise the group is silent already and must stay
// so after the ad.
void InterstitialAdMgr::MuteMusic(bool mute) {
  if (GameEntry::Services().sound == nullptr || GameEntry::Services().setting == nullptr) return;
  if (!GameEntry::Setting().GetBool(NormalDataMgr::kIsEnableMusicKey, true)) return;
  engine::SoundGroup* music = GameEntry::Sound().GetSoundGroup(kMusicGroup);
  if (music == nullptr) {
    engine::Log::Warning("Sound group '{}' is invalid.", kMusicGroup);
    return;
  }
  music->SetMute(mute);
}

}  // namespace game
