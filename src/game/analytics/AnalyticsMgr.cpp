/*
 * Turns game events into named property sets, hands them to the analytics SDK and repeats some of
 * them to the native tracker. An event method first refreshes the super properties, then fills the
 * shared m_event obtained from NewEvent and passes it to Track. Track only raises IsToUpload;
 * LateUpdate sees the flag and flushes once for the frame. Because one m_event serves the whole
 * object, an event must be filled and tracked before the next one begins. Ids come from the
 * backend client, so it should exist before Init, Login or the first event, or they go out empty.
 */
#include "game/analytics/AnalyticsMgr.h"

#include "engine/core/Log.h"
#include "engine/host/AnalyticsSdk.h"
#include "engine/tween/TweenManager.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/device/Native.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

using engine::AnalyticsProperties;
using engine::AnalyticsValue;

// Tests presence, not value: a count of 0 is sent as 0, while an absent one leaves its key out of
// the event altogether.
void AddIf(AnalyticsProperties& properties, const char* key, const OptInt& value) {
  if (value) properties.Set(key, AnalyticsValue(static_cast<int32_t>(*value)));
}

void AddIf(AnalyticsProperties& properties, const char* key, const OptText& value) {
  if (value) properties.SetText(key, *value);
}

// The tracker takes text, so an absent number becomes an empty text and stays distinct from a real
// 0, which becomes "0".
std::string NumberText(const OptInt& value) {
  return value ? std::to_string(*value) : std::string();
}

// The backend client holds the identity the analytics reports carry.
const ZebSDKMgr* Backend() {
  // Logged on every lookup, not once; the callers below turn the null into an empty text instead
  // of failing.
  if (ZebSDKMgr::instance == nullptr) {
    engine::Log::Error("analytics: no backend client exists; ids and BossId are reported empty");
  }
  return ZebSDKMgr::instance;
}

std::string BackendUid() {
  const ZebSDKMgr* backend = Backend();
  return backend ? backend->UID : std::string();
}

std::string BackendUserId() {
  const ZebSDKMgr* backend = Backend();
  return backend ? backend->UserId : std::string();
}

// Read only when the SDK holds no super properties yet, see RegistSuperProperties.
std::string BackendBossId() {
  const ZebSDKMgr* backend = Backend();
  return backend ? backend->BossId : std::string();
}

// Passed to the tracker in place of an optional text that is absent, which must not be
// dereferenced.
const std::string kNoText;

// Tracker names of ad reports: rewarded videos (type 2) and interstitials (type 3) only.
const char* AdTrackerPrefix(int adType) {
  // The codes match AdMgr's kAdTypeRewarded and kAdTypeInterstitial. A banner (1) or an unknown
  // type yields null, on which the callers skip the tracker but still send the SDK event.
  if (adType == 2) return "AdReward_";
  if (adType == 3) return "AdInter_";
  return nullptr;
}

}  // namespace

// Without a goldSource the result is absent rather than 0, so UserGold is left out and no false
// balance is registered.
std::optional<int> AnalyticsMgr::CurrentGold() {
  if (!goldSource) return std::nullopt;
  return goldSource();
}

AnalyticsMgr::AnalyticsMgr() {
  // The latest object constructed becomes the instance, which is why OnDestroy checks before
  // clearing it.
  instance = this;
  // Room for the largest event of the catalogue, its keys and the usual texts (ad placements,
  // page ids, error texts), so that even the first event of a kind allocates nothing.
  constexpr size_t kEntries = 12;
  constexpr size_t kKeyRoom = 32;
  constexpr size_t kTextRoom = 64;
  m_event.Reserve(kEntries, kKeyRoom, kTextRoom);
  // The fullest super property set has 11 entries, AppId and BossId plus nine optional values, and
  // so fits the 12 reserved. A new property has to be counted against kEntries.
  m_super.Reserve(kEntries, kKeyRoom, kTextRoom);
  // The longest fixed part, "AdReward_Finish_", takes 16 characters and leaves 48 for the ad id; a
  // longer id only makes the string grow.
  m_trackerText.reserve(kTextRoom);
}

// Hands out the same object each time, so a reference from an earlier call sees its contents
// wiped. Super properties are built in m_super instead, so refreshing them does not disturb an
// event being filled.
engine::AnalyticsProperties& AnalyticsMgr::NewEvent() {
  m_event.Clear();
  return m_event;
}

AnalyticsMgr::~AnalyticsMgr() {
  OnDestroy();
}

// Runs from the destructor and may also be called earlier; m_destroyed turns the second run into a
// no-op.
void AnalyticsMgr::OnDestroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  // Pending upload delays call back into this object.
  if (GameEntry::Services().tween != nullptr) GameEntry::Tween().KillAll(this);
  // A newer object may have taken the slot already, and its registration must survive this one's
  // end.
  if (instance == this) instance = nullptr;
}

void AnalyticsMgr::LateUpdate() {
  if (!IsToUpload) return;
  // Lowered before the flush, so a mark set while flushing is kept for the next frame. Five events
  // tracked in one frame cost one Flush, not five.
  IsToUpload = false;
  Sdk().Flush();
}

engine::AnalyticsSdk& AnalyticsMgr::Sdk() {
  return GameEntry::Analytics();
}

// Uses the client's UID, whereas Login uses its UserId; the two are separate identities to the
// SDK.
void AnalyticsMgr::Init() {
  Identify(BackendUid());
}

void AnalyticsMgr::Identify(const std::string& uid) {
  Sdk().Identify(uid);
}

void AnalyticsMgr::Login() {
  // Copied once so that the SDK and the tracker are given the same id.
  const std::string userId = BackendUserId();
  Sdk().Login(userId);
  Native::TrackerData("login_result", "1", userId);
}

void AnalyticsMgr::Track(const std::string& eventName, const AnalyticsProperties& properties) {
  engine::Log::Info("sensor Track {}", eventName);
  Sdk().Track(eventName, properties);
  // No flush here: the event waits for LateUpdate, which lets events of the same frame go out
  // together.
  IsToUpload = true;
}

void AnalyticsMgr::ProfileSet(const AnalyticsProperties& properties, float delayUploadTime) {
  Sdk().ProfileSet(properties);
  // A zero or negative delay marks the upload for the next LateUpdate. A positive one does not
  // hold other uploads back: with a delay of 5 seconds, an event tracked after 2 still triggers a
  // flush then, and the delayed mark triggers another later.
  if (delayUploadTime > 0.0f) {
    MarkToUploadAfter(delayUploadTime);
  } else {
    IsToUpload = true;
  }
}

// The callback writes to this object, so the tween is given it as target; that is what lets
// KillAll(this) in OnDestroy find and cancel it. Without the target, a delay outliving the object
// would write to freed memory. Each call starts its own delay.
void AnalyticsMgr::MarkToUploadAfter(float seconds) {
  ZebUtility::DelayAction_ByTweenerGlobe(
      seconds, [this] { IsToUpload = true; }, true)
      .SetTarget(this);
}

// Unlike ProfileSet, this does not raise IsToUpload, so it causes no flush by itself; the next
// event or profile change that raises the flag does.
void AnalyticsMgr::ProfileSetOnce(const AnalyticsProperties& properties) {
  Sdk().ProfileSetOnce(properties);
}

// An absent argument means "leave as registered", not "clear": its key is not passed on, so the
// SDK keeps the value it holds.
void AnalyticsMgr::RegistSuperProperties(OptInt MaxLevel, OptInt UserLevel, OptInt UserGold,
                                         OptInt ExtendNum1, OptInt ExtendNum2, OptInt ExtendNum3,
                                         OptText ExtendStr1, OptText ExtendStr2,
                                         OptText ExtendStr3) {
  // Only what changes goes in: the SDK adds it to (or replaces it within) what it holds.
  AnalyticsProperties& properties = m_super;
  // m_super is reused, so values from the previous call would otherwise be registered again as if
  // they had changed.
  properties.Clear();
  // AppId and BossId go in only while the SDK has no super properties. Later calls leave them as
  // first registered, even if the client's BossId has changed since.
  if (!Sdk().HasSuperProperties()) {
    properties.SetText("AppId", ZebSDKMgr::AppId);
    properties.SetText("BossId", BackendBossId());
  }
  AddIf(properties, "MaxLevel", MaxLevel);
  AddIf(properties, "UserLevel", UserLevel);
  AddIf(properties, "UserGold", UserGold);
  AddIf(properties, "ExtendNum1", ExtendNum1);
  AddIf(properties, "ExtendNum2", ExtendNum2);
  AddIf(properties, "ExtendNum3", ExtendNum3);
  AddIf(properties, "ExtendStr1", ExtendStr1);
  AddIf(properties, "ExtendStr2", ExtendStr2);
  AddIf(properties, "ExtendStr3", ExtendStr3);
  Sdk().RegisterSuperProperties(properties);
}

// Refreshes only the gold; the two empty arguments leave MaxLevel and UserLevel as last
// registered. Event methods call this before Track so that the event travels with the current
// balance.
void AnalyticsMgr::CheckSuperProperties() {
  RegistSuperProperties({}, {}, CurrentGold());
}

void AnalyticsMgr::AppStart(bool IsFirstStart, bool IsFromBackground, OptText ArgStr1,
                            OptText ArgStr2) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.Set("IsFirstStart", AnalyticsValue(IsFirstStart));
  p.Set("IsFromBackground", AnalyticsValue(IsFromBackground));
  AddIf(p, "ArgStr1", ArgStr1);
  AddIf(p, "ArgStr2", ArgStr2);
  Track("AppStart", p);
  Native::TrackerData("app_start", "", "");
}

void AnalyticsMgr::AppEnd(int64_t StaySecond, OptText EndType, OptText ArgStr1, OptText ArgStr2) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  // Kept at 64 bits, while the integers of the other events are narrowed to 32.
  p.Set("StaySecond", AnalyticsValue(StaySecond));
  // Always sent: an absent end type is a key without a value.
  p.Set("EndType", EndType ? AnalyticsValue(*EndType) : AnalyticsValue());
  AddIf(p, "ArgStr1", ArgStr1);
  AddIf(p, "ArgStr2", ArgStr2);
  Track("AppEnd", p);
}

void AnalyticsMgr::PageVisit(const std::string& PageId, OptInt ArgNum1, OptInt ArgNum2,
                             OptInt ArgNum3, OptText ArgStr1, OptText ArgStr2, OptText ArgStr3) {
  engine::Log::Info("sensor PageVisit {}", PageId);
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("PageId", PageId);
  AddIf(p, "ArgNum1", ArgNum1);
  AddIf(p, "ArgNum2", ArgNum2);
  AddIf(p, "ArgNum3", ArgNum3);
  AddIf(p, "ArgStr1", ArgStr1);
  AddIf(p, "ArgStr2", ArgStr2);
  AddIf(p, "ArgStr3", ArgStr3);
  Track("PageVisit", p);
  // The numbers and extra texts reach the SDK only; the tracker gets the page id and an empty last
  // text.
  Native::TrackerData("module_check", PageId, kNoText);
}

void AnalyticsMgr::ButtonClick(const std::string& ButtonId, OptText PageId, OptInt ArgNum1,
                               OptInt ArgNum2, OptInt ArgNum3, OptText ArgStr1, OptText ArgStr2,
                               OptText ArgStr3) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("ButtonId", ButtonId);
  AddIf(p, "PageId", PageId);
  AddIf(p, "ArgNum1", ArgNum1);
  AddIf(p, "ArgNum2", ArgNum2);
  AddIf(p, "ArgNum3", ArgNum3);
  AddIf(p, "ArgStr1", ArgStr1);
  AddIf(p, "ArgStr2", ArgStr2);
  AddIf(p, "ArgStr3", ArgStr3);
  Track("ButtonClick", p);
  // Shares the tracker name "module_check" with PageVisit: the page goes first and the button
  // second, so a filled last text tells a click from a visit.
  Native::TrackerData("module_check", PageId ? *PageId : kNoText, ButtonId);
}

void AnalyticsMgr::AdClick(const std::string& AdId, int AdType, const std::string& AdBoss,
                           bool IsLoadFailed, OptText FailedDesc, OptInt ArgNum, OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("AdId", AdId);
  p.Set("AdType", AnalyticsValue(static_cast<int32_t>(AdType)));
  p.SetText("AdBoss", AdBoss);
  p.Set("IsLoadFailed", AnalyticsValue(IsLoadFailed));
  AddIf(p, "FailedDesc", FailedDesc);
  AddIf(p, "ArgNum", ArgNum);
  AddIf(p, "ArgStr", ArgStr);
  Track("AdClick", p);
  if (const char* prefix = AdTrackerPrefix(AdType)) {
    // Rewarded ad "AutoPlay" gives "AdReward_Play_AutoPlay". assign restarts the shared buffer
    // while append extends it, so the order matters. The text does not depend on IsLoadFailed; a
    // failure shows in the tracker only through FailedDesc.
    m_trackerText.assign(prefix).append("Play_").append(AdId);
    Native::TrackerData("module_check", m_trackerText, FailedDesc ? *FailedDesc : kNoText);
  }
}

void AnalyticsMgr::AdResult(const std::string& AdId, int AdType, const std::string& AdBoss,
                            bool IsFinish, OptText FailedDesc, OptInt ArgNum, OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("AdId", AdId);
  p.Set("AdType", AnalyticsValue(static_cast<int32_t>(AdType)));
  p.SetText("AdBoss", AdBoss);
  p.Set("IsFinish", AnalyticsValue(IsFinish));
  AddIf(p, "FailedDesc", FailedDesc);
  AddIf(p, "ArgNum", ArgNum);
  AddIf(p, "ArgStr", ArgStr);
  Track("AdResult", p);
  if (const char* prefix = AdTrackerPrefix(AdType)) {
    // For "AutoPlay", a finished rewarded video gives "AdReward_Finish_AutoPlay" and an unfinished
    // interstitial "AdInter_fail_AutoPlay". The differing capitals are part of the names sent.
    m_trackerText.assign(prefix).append(IsFinish ? "Finish_" : "fail_").append(AdId);
    Native::TrackerData("module_check", m_trackerText, FailedDesc ? *FailedDesc : kNoText);
  }
}

void AnalyticsMgr::GameLevelStart(int GameLevel, OptText ArgStr, OptInt ArgNum1, OptInt ArgNum2) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.Set("GameLevel", AnalyticsValue(static_cast<int32_t>(GameLevel)));
  AddIf(p, "ArgStr", ArgStr);
  AddIf(p, "ArgNum1", ArgNum1);
  AddIf(p, "ArgNum2", ArgNum2);
  Track("GameLevelStart", p);
}

void AnalyticsMgr::GameLevelResult(int GameLevel, int GameResult, int PlaySecond, OptText ArgStr,
                                   OptInt ArgNum1, OptInt ArgNum2) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.Set("GameLevel", AnalyticsValue(static_cast<int32_t>(GameLevel)));
  // Passed through as the caller's own code, with no range check or mapping.
  p.Set("GameResult", AnalyticsValue(static_cast<int32_t>(GameResult)));
  p.Set("PlaySecond", AnalyticsValue(static_cast<int32_t>(PlaySecond)));
  AddIf(p, "ArgStr", ArgStr);
  AddIf(p, "ArgNum1", ArgNum1);
  AddIf(p, "ArgNum2", ArgNum2);
  Track("GameLevelResult", p);
}

void AnalyticsMgr::SimpleEvent(const std::string& EventName, OptInt ArgNum1, OptInt ArgNum2,
                               OptInt ArgNum3, OptText ArgStr1, OptText ArgStr2, OptText ArgStr3) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("EventName", EventName);
  AddIf(p, "ArgNum1", ArgNum1);
  AddIf(p, "ArgNum2", ArgNum2);
  AddIf(p, "ArgNum3", ArgNum3);
  AddIf(p, "ArgStr1", ArgStr1);
  AddIf(p, "ArgStr2", ArgStr2);
  AddIf(p, "ArgStr3", ArgStr3);
  Track("SimpleEvent", p);
  // The two unlock events order their numbers differently. With ArgNum1 = 3 and ArgNum2 = 7,
  // "UnlockPos" sends "7", "3" and "UnlockArea" sends "3", "7". The comparison is exact, so
  // renaming either event at its call site moves it to the general "module_check" branch.
  if (EventName == "UnlockPos") {
    Native::TrackerData("level_end", NumberText(ArgNum2), NumberText(ArgNum1));
  } else if (EventName == "UnlockArea") {
    Native::TrackerData("play_mission", NumberText(ArgNum1), NumberText(ArgNum2));
  } else {
    Native::TrackerData("module_check", EventName, "");
  }
}

// Goes to the SDK only. The id and type are always set, while the count, source and mark appear
// just when given.
void AnalyticsMgr::ItemGet(const std::string& ItemId, const std::string& ItemType, OptInt GetNumber,
                           OptText GetSource, OptText Mark) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("ItemId", ItemId);
  p.SetText("ItemType", ItemType);
  AddIf(p, "GetNumber", GetNumber);
  AddIf(p, "GetSource", GetSource);
  AddIf(p, "Mark", Mark);
  Track("ItemGet", p);
}

void AnalyticsMgr::ItemConsume(const std::string& ItemId, const std::string& ItemType,
                               OptInt ConsumeNumber, OptText ConsumeSource, OptText Mark) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("ItemId", ItemId);
  p.SetText("ItemType", ItemType);
  AddIf(p, "ConsumeNumber", ConsumeNumber);
  AddIf(p, "ConsumeSource", ConsumeSource);
  AddIf(p, "Mark", Mark);
  Track("ItemConsume", p);
}

// UserGold is read as this call begins, so whether it already includes GetNumber depends on
// whether the caller changes the balance before or after reporting.
void AnalyticsMgr::GoldGet(int GetNumber, const std::string& GetSource, OptText Mark) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.Set("GetNumber", AnalyticsValue(static_cast<int32_t>(GetNumber)));
  p.SetText("GetSource", GetSource);
  AddIf(p, "Mark", Mark);
  Track("GoldGet", p);
}

void AnalyticsMgr::GoldConsume(int ConsumeNumber, const std::string& ConsumeSource, OptText Mark) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  // The amount is sent with the sign the caller gives it; the event name alone marks it as
  // spending.
  p.Set("ConsumeNumber", AnalyticsValue(static_cast<int32_t>(ConsumeNumber)));
  p.SetText("ConsumeSource", ConsumeSource);
  AddIf(p, "Mark", Mark);
  Track("GoldConsume", p);
}

// OrderId is sent by PurchaseResult too, so passing the same id to both ties an outcome to its
// start.
void AnalyticsMgr::PurchaseStart(const std::string& OrderId, const std::string& ProductId,
                                 double Price, OptInt ArgNum, OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("OrderId", OrderId);
  p.SetText("ProductId", ProductId);
  p.Set("Price", AnalyticsValue(Price));
  AddIf(p, "ArgNum", ArgNum);
  AddIf(p, "ArgStr", ArgStr);
  Track("PurchaseStart", p);
}

void AnalyticsMgr::PurchaseResult(const std::string& OrderId, const std::string& ProductId,
                                  double Price, bool IsSuccess, OptText FailedDesc, OptInt ArgNum,
                                  OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.SetText("OrderId", OrderId);
  p.SetText("ProductId", ProductId);
  p.Set("Price", AnalyticsValue(Price));
  // IsSuccess and FailedDesc are sent independently; nothing here checks that a description comes
  // only with a failure.
  p.Set("IsSuccess", AnalyticsValue(IsSuccess));
  AddIf(p, "FailedDesc", FailedDesc);
  AddIf(p, "ArgNum", ArgNum);
  AddIf(p, "ArgStr", ArgStr);
  Track("PurchaseResult", p);
}

void AnalyticsMgr::GuideUpdate(int GuideStep, OptInt ArgNum, OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.Set("GuideStep", AnalyticsValue(static_cast<int32_t>(GuideStep)));
  AddIf(p, "ArgNum", ArgNum);
  AddIf(p, "ArgStr", ArgStr);
  Track("GuideUpdate", p);
}

void AnalyticsMgr::HotStart(int HotVersion_Current, int HotVersion_To, OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  // HotResult uses the same two version keys, so a start and its result can be matched by them.
  p.Set("HotVersion_Current", AnalyticsValue(static_cast<int32_t>(HotVersion_Current)));
  p.Set("HotVersion_To", AnalyticsValue(static_cast<int32_t>(HotVersion_To)));
  AddIf(p, "ArgStr", ArgStr);
  Track("HotStart", p);
}

void AnalyticsMgr::HotResult(int HotVersion_Current, int HotVersion_To, bool IsSuccess,
                             OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.Set("HotVersion_Current", AnalyticsValue(static_cast<int32_t>(HotVersion_Current)));
  p.Set("HotVersion_To", AnalyticsValue(static_cast<int32_t>(HotVersion_To)));
  p.Set("IsSuccess", AnalyticsValue(IsSuccess));
  AddIf(p, "ArgStr", ArgStr);
  Track("HotResult", p);
}

// Uses AppVersion keys rather than the HotVersion ones, which keeps application versions apart
// from those of HotStart and HotResult.
void AnalyticsMgr::DownAppStart(int AppVersion_Current, int AppVersion_To, OptText ArgStr) {
  CheckSuperProperties();
  AnalyticsProperties& p = NewEvent();
  p.Set("AppVersion_Current", AnalyticsValue(static_cast<int32_t>(AppVersion_Current)));
  p.Set("AppVersion_To", AnalyticsValue(static_cast<int32_t>(AppVersion_To)));
  AddIf(p, "ArgStr", ArgStr);
  Track("DownAppStart", p);
}

}  // namespace game
