#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/host/AnalyticsProperties.h"
#include "game/analytics/OptionalArgs.h"

namespace engine {
class AnalyticsSdk;
}

namespace game {

// Turns the game's reports into analytics events, user-profile updates and super properties of
// the engine's analytics SDK (GameEntry::Analytics()), and into tracker calls to the host.
// Lives for the whole run: the constructor is "created", OnDestroy() (also run by the
// destructor) cancels pending upload delays, LateUpdate() runs after all per-frame updates and
// flushes at most once per frame.
class AnalyticsMgr {
 public:
  // The player's current gold, or none while no player data exists. Set by the player data
  // manager when it comes up; empty until then.
  using GoldSource = std::function<std::optional<int>()>;
  static inline GoldSource goldSource;
  static std::optional<int> CurrentGold();

  static inline AnalyticsMgr* instance = nullptr;

  // Events or profile updates are waiting for the next flush.
  bool IsToUpload = false;

  AnalyticsMgr();
  ~AnalyticsMgr();
  AnalyticsMgr(const AnalyticsMgr&) = delete;
  AnalyticsMgr& operator=(const AnalyticsMgr&) = delete;

  void OnDestroy();
  // After all per-frame updates: flushes when something waits.
  void LateUpdate();

  // Identify with the backend client's UID (the backend client calls it when it starts).
  void Init();
  void Identify(const std::string& uid);
  // Login with the backend client's current UserId, and the tracker's "login_result".
  void Login();
  void Track(const std::string& eventName, const engine::AnalyticsProperties& properties);
  // Sets the properties; the upload waits `delayUploadTime` seconds of real time when above 0.
  void ProfileSet(const engine::AnalyticsProperties& properties, float delayUploadTime);
  void ProfileSetOnce(const engine::AnalyticsProperties& properties);
  // Adds AppId and BossId when the SDK holds no super property yet, then every given value.
  void RegistSuperProperties(OptInt MaxLevel = {}, OptInt UserLevel = {}, OptInt UserGold = {},
                             OptInt ExtendNum1 = {}, OptInt ExtendNum2 = {}, OptInt ExtendNum3 = {},
                             OptText ExtendStr1 = {}, OptText ExtendStr2 = {},
                             OptText ExtendStr3 = {});
  // Refreshes UserGold (when player data exists) before an event.
  void CheckSuperProperties();

  // ---- Event catalogue ----

  void AppStart(bool IsFirstStart, bool IsFromBackground, OptText ArgStr1 = {},
                OptText ArgStr2 = {});
  void AppEnd(int64_t StaySecond, OptText EndType = {}, OptText ArgStr1 = {}, OptText ArgStr2 = {});
  void PageVisit(const std::string& PageId, OptInt ArgNum1 = {}, OptInt ArgNum2 = {},
                 OptInt ArgNum3 = {}, OptText ArgStr1 = {}, OptText ArgStr2 = {},
                 OptText ArgStr3 = {});
  void ButtonClick(const std::string& ButtonId, OptText PageId, OptInt ArgNum1 = {},
                   OptInt ArgNum2 = {}, OptInt ArgNum3 = {}, OptText ArgStr1 = {},
                   OptText ArgStr2 = {}, OptText ArgStr3 = {});
  void AdClick(const std::string& AdId, int AdType, const std::string& AdBoss, bool IsLoadFailed,
               OptText FailedDesc, OptInt ArgNum = {}, OptText ArgStr = {});
  void AdResult(const std::string& AdId, int AdType, const std::string& AdBoss, bool IsFinish,
                OptText FailedDesc, OptInt ArgNum = {}, OptText ArgStr = {});
  void GameLevelStart(int GameLevel, OptText ArgStr, OptInt ArgNum1 = {}, OptInt ArgNum2 = {});
  void GameLevelResult(int GameLevel, int GameResult, int PlaySecond, OptText ArgStr,
                       OptInt ArgNum1 = {}, OptInt ArgNum2 = {});
  void SimpleEvent(const std::string& EventName, OptInt ArgNum1 = {}, OptInt ArgNum2 = {},
                   OptInt ArgNum3 = {}, OptText ArgStr1 = {}, OptText ArgStr2 = {},
                   OptText ArgStr3 = {});
  void ItemGet(const std::string& ItemId, const std::string& ItemType, OptInt GetNumber = {},
               OptText GetSource = {}, OptText Mark = {});
  void ItemConsume(const std::string& ItemId, const std::string& ItemType,
                   OptInt ConsumeNumber = {}, OptText ConsumeSource = {}, OptText Mark = {});
  void GoldGet(int GetNumber, const std::string& GetSource, OptText Mark = {});
  void GoldConsume(int ConsumeNumber, const std::string& ConsumeSource, OptText Mark = {});
  void PurchaseStart(const std::string& OrderId, const std::string& ProductId, double Price,
                     OptInt ArgNum = {}, OptText ArgStr = {});
  void PurchaseResult(const std::string& OrderId, const std::string& ProductId, double Price,
                      bool IsSuccess, OptText FailedDesc, OptInt ArgNum = {}, OptText ArgStr = {});
  void GuideUpdate(int GuideStep, OptInt ArgNum = {}, OptText ArgStr = {});
  void HotStart(int HotVersion_Current, int HotVersion_To, OptText ArgStr = {});
  void HotResult(int HotVersion_Current, int HotVersion_To, bool IsSuccess, OptText ArgStr = {});
  void DownAppStart(int AppVersion_Current, int AppVersion_To, OptText ArgStr = {});

 private:
  static engine::AnalyticsSdk& Sdk();
  void MarkToUploadAfter(float seconds);
  // The properties of the event being made: one map, cleared for each event, so that making an
  // event reuses its room (the SDK turns it into a line before the next event).
  engine::AnalyticsProperties& NewEvent();

  bool m_destroyed = false;
  engine::AnalyticsProperties m_event;
  engine::AnalyticsProperties m_super;  // the super properties being registered
  std::string m_trackerText;            // the tracker name of an ad report
};

}  // namespace game
