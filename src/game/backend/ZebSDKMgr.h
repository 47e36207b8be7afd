#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/framework/Routine.h"
#include "engine/framework/Routines.h"
#include "engine/host/AnalyticsProperties.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Trackable.h"
#include "game/analytics/OptionalArgs.h"
#include "game/backend/Decimal.h"
#include "game/backend/OffFrameFormPost.h"
#include "game/backend/PostTask.h"

namespace engine {
class ApplicationPauseEvent;
class ApplicationQuitEvent;
}  // namespace engine

namespace game {

class ClientConfig;

// The client of the game service: owns the client identity (device id, user id, BossId, app
// version), the service's base URLs and the signing key, and sends signed form posts on which
// every backend operation is built. Lives for the whole run.
//
// Lifecycle: the constructor is "created" (identity), Start() subscribes to the application's
// pause and quit events and initialises analytics, OnDestroy() (also run by the destructor)
// stops every request and timer of the manager.
//
// Every request runs as a per-frame routine on GameEntry::Routines(); callbacks run on the main
// thread from that routine, never from another thread.
class ZebSDKMgr : public engine::Trackable {
 public:
  using FieldMap = std::map<std::string, std::string>;  // byte-wise (ordinal) key order
  using Callback = std::function<void(bool success, const std::string& body)>;
  using Bytes = std::vector<uint8_t>;
  using BytesCallback = std::function<void(bool success, const std::optional<Bytes>& bytes)>;

  // A page the player visited, remembered for button reports that name no page.
  struct PageVisitInfo {
    std::string PageId;
    OptInt ArgInt1;
    OptInt ArgInt2;
    OptInt ArgInt3;
    OptText ArgStr1;
    OptText ArgStr2;
    OptText ArgStr3;
  };

  static constexpr const char* AppId = "3305plimoQuinx";
  static constexpr const char* kNotReachable = "NotReachable";
  static constexpr const char* kSignField = "Sign";
  static constexpr int kDefaultTimeOutSec = 10;
  static constexpr int kRetryTimeOutSec = 10;

  static inline ZebSDKMgr* instance = nullptr;

  // Signing key and base URLs in use; set from the configuration when the manager is created.
  // The base URL switches to the secondary one at most once per run.
  static inline std::string appSignKey;
  static inline std::string appServerUrl;
  static inline std::string appServerUrl2;
  static inline std::string cdnUrl;  // read and written by scripts

  // Unix seconds of the last AppStart (or resume login); 0 after going offline.
  static inline int64_t appStartTime = 0;
  // Reference time of LogCostTime, in real seconds since start-up; none before the first call.
  static inline std::optional<float> recordTime;
  static inline int heartInterval = 60;
  static inline engine::RoutineHandle processHeart;

  std::string UID;
  std::string UserId;
  std::string BossId;
  // Shared field map: each operation clears and refills it; the request front copies it.
  FieldMap postData;
  // Links for scripts.
  std::string applicationURL;
  std::string facebookURL;
  std::string facebookShareURL;
  bool isPause = false;
  int EventId_CurrentPlayLevel = 0;
  std::optional<PageVisitInfo> lastPageVisitInfo;

  explicit ZebSDKMgr(const ClientConfig& config);
  ~ZebSDKMgr();
  ZebSDKMgr(const ZebSDKMgr&) = delete;
  ZebSDKMgr& operator=(const ZebSDKMgr&) = delete;

  void Start();
  void OnDestroy();

  // The numeric app version: the first three pieces of the version text joined ("1.10.3" ->
  // 1103, "2.0" -> 20, "1.2.3.4" -> 123), computed once.
  int AppVersion();
  const std::string& AppVersionText() const { return m_appVersionText; }
  // Throws std::invalid_argument when the joined pieces are not a decimal number that fits.
  static int ParseAppVersion(std::string_view versionText);

  bool IsAdPlaying() const { return m_isAdPlaying; }
  bool IsInPurchase() const { return m_isInPurchase; }
  // Scripts set these around flows of their own (an ad or a purchase the host runs), so that
  // leaving the app meanwhile is not reported as going off line.
  void IsAdPlaying(bool value) { m_isAdPlaying = value; }
  void IsInPurchase(bool value) { m_isInPurchase = value; }
  bool IsHeartRunning() const;

  // ---- Request layer ----

  // Signs `postData` (null: no fields) with the common fields added and posts it to `apiName`
  // (a path under the base URL, or a whole URL when it begins with "http"). The request is
  // built before this returns; the outcome arrives through `callback`. A local failure while
  // building or starting is retried once on the secondary base URL with a 10-second time-out;
  // after that the callback gets (false, error) and the task fails. `isAutoPackage` only
  // changes the request log line.
  PostTask PostFormMsgAsync(const std::string& apiName, const FieldMap* postData, Callback callback,
                            bool isAutoPackage = true, int timeOutSec = kDefaultTimeOutSec);
  // The routine that signs and sends one request. Building (fields, signature, URL) happens in
  // this call and throws on a local failure; sending happens when the routine is started.
  engine::Routine SendHttpMsg_Zeb(const std::string& apiName, const FieldMap* postData,
                                  Callback callback, int timeOut);
  // The routine of one HTTP exchange: "POST" (any case) sends the fields as a form body,
  // anything else a GET with the fields as a query. No network: (false, "NotReachable") and
  // nothing sent; no answer: (false, transport error); any answer, error statuses included:
  // (true, body). Throws std::invalid_argument at once for a URL that is not http(s).
  engine::Routine SendHttpMsg(std::string url, FieldMap post, std::string method, Callback callback,
                              int timeOut);
  // Posts the signed fields and hands back the answer's raw bytes; a status other than 2xx is
  // an error. The task completes when the exchange has ended.
  PostTask PostFormMsgAsync_WhiteBytes(const std::string& apiName, const FieldMap* postData,
                                       BytesCallback callback);
  // PostFormMsgAsync(apiName, &postData, ...) for the request the frame sends every few seconds
  // (the save upload), without building it on the frame thread: the fields and the client's
  // identity are copied into one reused post (OffFrameFormPost), and the signing, the request log
  // line, the body, the exchange and `reader` (applied to the callback's success and text) run
  // on the HTTP client's network thread; `outcome` gets the reader's result on the frame
  // thread, in the poll step. A few such posts may be under way at a time: when all are, and
  // when the network is unreachable or the URL cannot be used, the request goes through
  // PostFormMsgAsync (with its retry on the secondary base URL) and `reader` runs on the frame.
  void PostFormMsgOffFrame(const char* apiName, const FieldMap& postData,
                           OffFrameFormPost::AnswerReader reader, OffFrameFormPost::Outcome outcome,
                           int timeOutSec = kDefaultTimeOutSec);
  // Makes the secondary base URL the one in use; false (no change) when both are the same.
  bool switchAppServerUrl();
  // Logs "<tag> costTime=<ms since the previous call, or -> : <message>" and returns that line.
  static std::string LogCostTime(std::string_view tag, std::string_view message);

  // Signing, exposed for tools and tests.
  void AddCommonFields(FieldMap& fields);
  // The four common fields with the given values, where their keys are missing.
  static void AddCommonFields(FieldMap& fields, const std::string& uid, const std::string& bossId,
                              const std::string& userId, int appVersion);
  // The values of every field but "Sign", in key order, without separators.
  static std::string TextToSign(const FieldMap& fields);
  // MD5 of TextToSign followed by appSignKey.
  static std::string Sign(const FieldMap& fields);
  // MD5 of TextToSign followed by `signKey`.
  static std::string Sign(const FieldMap& fields, std::string_view signKey);
  // The fields of the request log line: the signed fields (with "&Sign=" last) when given,
  // else the caller's; long values shortened.
  static void AppendLogFields(std::string& out, const FieldMap* postData,
                              const FieldMap* signedFields);
  // `apiName` when it is a whole URL, else the base URL in use followed by `apiName`.
  static std::string RequestUrl(const std::string& apiName);

  struct SignedRequest {
    std::string url;
    FieldMap fields;  // with the common fields and "Sign"
  };
  // Throws std::invalid_argument when the URL is not a valid http(s) URL.
  SignedRequest BuildSignedRequest(const std::string& apiName, const FieldMap* postData);

  // ---- Service operations ----

  void AppStart(bool isFromBackground, Callback callback = nullptr);
  void CheckVersion(int ResVersion, Callback callback);
  void Register(const std::string& userId, int UserType, bool IsAutoLogin, Callback callback);
  void UserLogin(const std::string& userId, bool IsAutoRegist, Callback callback);
  void OffLine(OptText OffType = {}, OptText ArgStr1 = {}, OptText ArgStr2 = {});
  void Heart(int IntervalSeond);
  void GetUserData(const std::vector<std::string>& Keys, Callback callback);
  void GetUserBlockData(const std::string& KeyName, Callback callback);
  void SaveUserBlockData(const std::string& KeyName, const std::string& KeyValue,
                         Callback callback);
  void GetUserScore(int ScoreType, Callback callback);
  void SaveUserScore(int ScoreType, int ScoreNum, bool IsAdditional, int ValidTimeType,
                     Callback callback);
  void GetScoreRank(int ScoreType, int TakeNum, int SkipNum, Callback callback);
  void LevelStart(int Level, OptText PlayArgs, int PlayIntArgs, int PlayIntArgs2);
  void LevelResult(int PlayLevel, bool IsWin, OptText PlayArgs, int PlaySecond, bool CheckMaxLevel,
                   int EventId, int PlayIntArgs, int PlayIntArgs2);
  void LevelExit(int PlayLevel, OptText PlayArgs, int PlaySecond, int EventId, int PlayIntArgs,
                 int PlayIntArgs2);
  void OrderAdd(const std::string& ProductId, const Decimal& Price, const std::string& MoneyName,
                Callback callback, OptText Extend1 = {}, OptText Extend2 = {},
                OptText OrderId = {});
  void OrderUpdate(const std::string& OrderId, const std::string& ProductId, const Decimal& Price,
                   int PayStatus, int OrderStatus, Callback callback, OptText Extend1 = {},
                   OptText Extend2 = {}, OptText ThirdOrderId = {});
  void GetOrderInfo(const std::string& OrderId, Callback callback);
  void GetServerTimestamp(bool isMillisecond, Callback callback);
  void Feedback(int DataType, const std::string& DataArgs, const std::string& DataText,
                const std::string& DataExtend, Callback callback);
  void RedeemCode(const std::string& Code, Callback callback);

  // ---- Reporting operations (analytics only) ----

  void UpdateAppStart(int AppVersion_To, OptText ArgStr);
  void UpdateResStart(int HotVersion_Current, int HotVersion_To, OptText ArgStr);
  void UpdateResEnd(int HotVersion_Current, int HotVersion_To, bool IsSuccess, OptText ArgStr);
  void Ad_ReadyPlay(const std::string& AdId, int AdType, const std::string& AdBoss,
                    const std::string& AdCode, bool IsFailed, OptText FailedDesc,
                    OptInt ArgInt1 = {}, OptText ArgStr1 = {});
  void Ad_PlayFailed(const std::string& AdId, int AdType, const std::string& AdBoss, int AdPlayId,
                     OptText FailedDesc, OptInt ArgInt1 = {}, OptText ArgStr1 = {});
  void Ad_FinishAward(const std::string& AdId, int AdType, const std::string& AdBoss, int AdPlayId,
                      OptText AwardDesc, OptInt ArgInt1 = {}, OptText ArgStr1 = {});
  void SimpleEventAdd(const std::string& EventName, OptInt ValInt1 = {}, OptInt ValInt2 = {},
                      OptText ValString1 = {}, OptText ValString2 = {}, OptText ValText = {},
                      Callback callback = nullptr);
  void LogEvent_UnlockPos(int areaId, int posId, bool isAd);
  void LogEvent_UnlockArea(int areaId, bool isAdvance);
  void LogPageVisit(const std::string& PageId, int PageGroup, OptInt ArgInt1 = {},
                    OptInt ArgInt2 = {}, OptInt ArgInt3 = {}, OptText ArgStr1 = {},
                    OptText ArgStr2 = {}, OptText ArgStr3 = {});
  void LogPageExit(const std::string& PageId, OptInt ArgInt1 = {}, OptInt ArgInt2 = {},
                   OptInt ArgInt3 = {}, OptText ArgStr1 = {}, OptText ArgStr2 = {},
                   OptText ArgStr3 = {});
  void LogButtonClick(const std::string& ButtonId, OptText PageId, OptInt ArgInt1 = {},
                      OptInt ArgInt2 = {}, OptInt ArgInt3 = {}, OptText ArgStr1 = {},
                      OptText ArgStr2 = {}, OptText ArgStr3 = {});
  bool EqualLastPageId(const std::string& pageId) const;
  // `info` null: the page visited last, or "main unknow" when there is none.
  void LogButtonClick_ToPageVisitInfo(const std::string& buttonId, const PageVisitInfo* info,
                                      OptInt ArgInt1 = {}, OptInt ArgInt2 = {}, OptInt ArgInt3 = {},
                                      OptText ArgStr1 = {}, OptText ArgStr2 = {},
                                      OptText ArgStr3 = {});
  // Adds "Gold" (when absent and the player data exists) and sets the profile properties.
  void UserProfileSet(const engine::AnalyticsProperties& properties, float delayUploadTime = 0.0f);
  void UserProfileSetOnce(const engine::AnalyticsProperties& properties);
  // (Re)starts the heartbeat: Heart(heartInterval) every heartInterval seconds of real time.
  void StartHeart();

 private:
  struct Exchange {
    bool post = true;
    std::string url;
    engine::HttpClient::FormFields form;
    int timeoutSeconds = 0;
  };
  using ExchangeDone = std::function<void(const engine::HttpResult& result)>;

  static engine::Routine RunExchange(Exchange exchange, ExchangeDone done);
  static Exchange MakeExchange(std::string url, FieldMap fields, const std::string& method,
                               int timeOut);
  void Post(const char* apiName, Callback callback, int timeOutSec = kDefaultTimeOutSec);
  // False when the off-frame post cannot take the request now; `outcome` is left as it was.
  bool StartOffFrame(const char* apiName, const FieldMap& postData,
                     OffFrameFormPost::AnswerReader reader, OffFrameFormPost::Outcome& outcome,
                     int timeOutSec);
  static bool IsUrl(std::string_view url, std::string_view base, std::string_view apiName);
  void IncrementCounter(const char* settingKey);
  void OnApplicationPause(void* sender, const engine::ApplicationPauseEvent& e);
  void OnApplicationQuit(void* sender, const engine::ApplicationQuitEvent& e);
  engine::Routine HeartLoop();

  std::string m_appVersionText;
  int _AppVersion = -1;
  bool m_isAdPlaying = false;
  bool m_isInPurchase = false;
  bool m_started = false;
  bool m_destroyed = false;
  // The off-frame posts: the save upload and the heartbeat, with room for saves (a forced one,
  // say) while earlier ones are under way. The network thread sends them one after another, so
  // saves reach the service in the order they were made; a slow service may have up to
  // kOffFramePosts under way, rather than a save sent through the front beside them, where it
  // could overtake an older save and leave that one stored last. All are made with the client
  // (empty until the first request makes room in those not used yet), so that a slow service
  // makes none on a frame. A deque keeps each post where it is.
  static constexpr size_t kOffFramePosts = 16;
  std::deque<OffFrameFormPost> m_offFramePosts;
  // The URL of a post's first request, checked before it goes.
  std::string m_offFrameUrl;
  // Profile maps refilled for each update, keeping their room.
  engine::AnalyticsProperties m_profile;
  engine::AnalyticsProperties m_counterProfile;
};

}  // namespace game
