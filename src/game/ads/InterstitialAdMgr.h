#pragma once

#include <string_view>

#include <cstdint>

namespace game {

class AdInterstitialAvailableEvent;

// Decides when an interstitial is due. The game procedure creates it on entering the game,
// calls Init, Update every frame and UnInit on leaving.
//
// Unscaled play time accumulates towards Globe::AdOut_Interval_Curr; while an interstitial
// plays, the player owns no-ads (or ads are skipped), a form shows in the "Middle" group or the
// player stands on an unlock point, the timer is frozen. Past the interval an interstitial is
// due: a load is asked for, and once AdInterstitialAvailableEvent reports one available and the
// mediation SDK says it is ready, it is shown with the music muted. The first close ever opens
// the no-ads offer. A rewarded video started or granted restarts the timer (ClearCD).
class InterstitialAdMgr {
 public:
  // Framework-settings key: the no-ads offer has been shown.
  static constexpr const char* kShowAskBuyNoAdsKey = "ShowUI_ask_buy_noads";
  // The UI group whose forms hold the pacing back, and the no-ads offer's form.
  static constexpr std::string_view kPacingGroup = "Middle";
  static constexpr std::string_view kAskBuyNoAdsForm = "ask_buy_noads";

  static inline InterstitialAdMgr* Instance = nullptr;

  // Unscaled seconds accumulated towards the next interstitial.
  float totalSeconds_toPlayAd = 0.0f;
  bool isToPlayAd = false;
  // Waiting for an availability event after a load request.
  bool isLoading = false;
  bool isAvaliable = false;
  bool isPlaying = false;

  InterstitialAdMgr() = default;
  ~InterstitialAdMgr();
  InterstitialAdMgr(const InterstitialAdMgr&) = delete;
  InterstitialAdMgr& operator=(const InterstitialAdMgr&) = delete;

  // Stores the instance and listens for AdInterstitialAvailableEvent.
  void Init();
  // Stops listening and clears the instance; music muted for a show in progress is unmuted.
  void UnInit();
  void Update(float elapseSeconds, float realElapseSeconds);
  // Restarts the timer from zero and drops a due mark (a pending load stays pending).
  void ClearCD();

  // The player stands on an unlock point; no interstitial may interrupt the purchase.
  bool isMapUnlockUI_ing() const { return m_isMapUnlockUI_ing; }
  void isMapUnlockUI_ing(bool value) { m_isMapUnlockUI_ing = value; }

 private:
  bool IsHeldBack() const;
  static bool PacingGroupShowsForm();
  void Accumulate(float realElapseSeconds);
  bool CanPlayNow() const;
  void Play();
  void OnPlayClosed(uint64_t play);
  void OnPlayFailed(uint64_t play);
  void EndPlay();
  void OfferNoAdsOnce();
  void OnAdInterstitialAvailableEvent(void* sender, const AdInterstitialAvailableEvent& e);
  static void MuteMusic(bool mute);

  bool m_isMapUnlockUI_ing = false;
  bool m_initialized = false;
  // The show in progress, numbered across all objects, so that the answer to a show of an
  // earlier Init (or object) is never taken for this one's; 0 when none.
  uint64_t m_play = 0;
  static inline uint64_t s_lastPlay = 0;
};

}  // namespace game
