/*
 * Turns game operations into signed form posts and pairs many of them with a report to
 * AnalyticsMgr. An operation refills the shared postData and hands it to Post, which copies,
 * completes and signs the fields and starts a routine that waits for the answer and calls back.
 * The heartbeat uses the off-frame posts first and falls back to that path. Start subscribes to
 * the pause and quit events, and a UserLogin that reaches the service starts the heartbeat.
 * OnDestroy stops routines and posts before the object goes, since they can call back into it.
 */
#include "game/backend/ZebSDKMgr.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/ApplicationEvents.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SettingStore.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/backend/ServiceUrl.h"
#include "game/device/DeviceInfo.h"
#include "game/device/Md5Digest.h"
#include "game/device/Native.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

using engine::AnalyticsProperties;
using engine::AnalyticsValue;

// The names AddCommonFields adds, which the raw-bytes post refuses from its caller. The two lists
// must be changed together.
constexpr const char* kCommonKeys[] = {"UID", "BossId", "UserId", "AppVersion"};
// Longer values (the save block) are shortened in the request log line.
constexpr size_t kMaxLoggedValue = 256;

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

// Percent-encoding of a form value: unreserved characters stay, everything else is %XX.
void AppendUrlEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    // The cast matters for bytes from 0x80 up: where char is signed they are negative, which
    // std::isalnum does not allow and which would index kHex out of range. A space (0x20) becomes
    // "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0f];
    }
  }
}

void AppendLoggedField(std::string& out, const std::string& key, const std::string& value) {
  if (!out.empty()) out += '&';
  out += key;
  out += '=';
  // The limit counts raw bytes before encoding, so a logged value can take up to 768 characters.
  // The cut may fall inside a multi-byte character, which does no harm since each byte is encoded
  // by itself. A value of 300 bytes shows its first 256, then "...(300 bytes)".
  if (value.size() <= kMaxLoggedValue) {
    AppendUrlEncoded(out, value);
  } else {
    AppendUrlEncoded(out, std::string_view(value).substr(0, kMaxLoggedValue));
    out += engine::Format("...({0} bytes)", value.size());
  }
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Analytics is a sibling component; reports are dropped (and said so) when it is missing.
AnalyticsMgr* Analytics() {
  // The pointer is looked up again for each report, so a manager that appears or goes away during
  // the run is noticed. Callers must test the result for null.
  if (AnalyticsMgr::instance == nullptr) {
    engine::Log::Warning("backend: no analytics manager exists; the report is dropped");
  }
  return AnalyticsMgr::instance;
}

// Cancels the HTTP request of a routine that ends before its answer arrived, so that the
// client never calls back into a routine frame that is gone.
struct InFlight {
  engine::HttpClient& http;
  engine::HttpClient::RequestId id = engine::HttpClient::kInvalidRequest;
  explicit InFlight(engine::HttpClient& client) : http(client) {}
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  ~InFlight() {
    if (id != engine::HttpClient::kInvalidRequest) http.Cancel(id);
  }
};

}  // namespace

ZebSDKMgr::ZebSDKMgr(const ClientConfig& config) {
  instance = this;
  // The posts are made once and reused. Their number limits how many off-frame requests can be
  // under way together; beyond it StartOffFrame gives up and the ordinary path is used.
  for (size_t i = 0; i < kOffFramePosts; ++i) m_offFramePosts.emplace_back();
  appSignKey = config.SignKey();
  appServerUrl = config.BaseUrl();
  appServerUrl2 = config.SecondaryBaseUrl();
  cdnUrl = config.CdnUrl();
  applicationURL = config.ApplicationUrl();
  facebookURL = config.FacebookUrl();
  facebookShareURL = config.FacebookShareUrl();
  BossId = config.BossId();
  m_appVersionText = config.AppVersionText();
  // Room for either base URL followed by a request name.
  constexpr size_t kApiNameRoom = 128;
  m_offFrameUrl.reserve(std::max(appServerUrl.size(), appServerUrl2.size()) + kApiNameRoom);
  // The ad counters' profile updates: a key, the gold, and room for their names.
  constexpr size_t kProfileEntries = 4;
  constexpr size_t kProfileKeyRoom = 32;
  m_profile.Reserve(kProfileEntries, kProfileKeyRoom, 0);
  m_counterProfile.Reserve(kProfileEntries, kProfileKeyRoom, 0);
  appStartTime = 0;
  processHeart = {};

  UID = DeviceInfo::UniqueIdentifier();
  // A default identity from the device, so requests made before Register or UserLogin carry a
  // UserId too. Those two replace it.
  UserId = std::string(AppId) + "_" + UID;
  engine::Log::Info("zebsdk=>{}", UID);
}

ZebSDKMgr::~ZebSDKMgr() {
  OnDestroy();
}

void ZebSDKMgr::Start() {
  // A second call does nothing, so the handlers are not subscribed twice, and an object already
  // destroyed cannot come back to life.
  if (m_started || m_destroyed) return;
  m_started = true;
  engine::EventPool& events = GameEntry::Event();
  events.Subscribe(engine::ApplicationPauseEvent::EventId, this, &ZebSDKMgr::OnApplicationPause);
  events.Subscribe(engine::ApplicationQuitEvent::EventId, this, &ZebSDKMgr::OnApplicationQuit);
  // Failed analytics must not stop the backend: the error is logged and requests work without it.
  try {
    if (AnalyticsMgr::instance == nullptr) throw std::runtime_error("no analytics manager exists");
    AnalyticsMgr::instance->Init();
  } catch (const std::exception& e) {
    engine::Log::Error("sdk init error=>{}", e.what());
  }
}

void ZebSDKMgr::OnDestroy() {
  // The destructor calls this too, so an earlier explicit call makes that one do nothing.
  if (m_destroyed) return;
  m_destroyed = true;
  // Services may be gone by the time this runs, so each pointer is tested before use.
  const engine::EngineServices& services = GameEntry::Services();
  if (m_started && services.event != nullptr) {
    services.event->Unsubscribe(engine::ApplicationPauseEvent::EventId, this,
                                &ZebSDKMgr::OnApplicationPause);
    services.event->Unsubscribe(engine::ApplicationQuitEvent::EventId, this,
                                &ZebSDKMgr::OnApplicationQuit);
  }
  // Requests in flight and the heartbeat call back into this object.
  if (services.routines != nullptr) services.routines->StopAll(this);
  // A cancelled post never delivers its outcome, which may refer to objects that are being torn
  // down as well.
  for (OffFrameFormPost& post : m_offFramePosts) post.Cancel();
  processHeart = {};
  // A manager made later has already put itself into `instance`; clearing it without the test
  // would cut that one off.
  if (instance == this) instance = nullptr;
}

// ---- Identity ----

int ZebSDKMgr::ParseAppVersion(std::string_view versionText) {
  std::string joined;
  size_t start = 0;
  for (int piece = 0; piece < 3; ++piece) {
    const size_t dot = versionText.find('.', start);
    joined += versionText.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  int value = 0;
  const char* end = joined.data() + joined.size();
  const auto [ptr, ec] = std::from_chars(joined.data(), end, value);
  // from_chars takes a leading '-', so the digits are checked separately. A joined text too long
  // for int passes this check and is refused through `ec`.
  const bool digitsOnly = std::all_of(joined.begin(), joined.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  if (joined.empty() || !digitsOnly || ec != std::errc() || ptr != end) {
    throw std::invalid_argument(engine::Format(
        "the version text \"{0}\" does not give a decimal app version (such as 1.2.3)",
        versionText));
  }
  return value;
}

int ZebSDKMgr::AppVersion() {
  // A negative value means not parsed yet. When the parse throws, the value stays negative, so the
  // next call tries again and throws again. Code that builds a request must expect that exception.
  if (_AppVersion < 0) _AppVersion = ParseAppVersion(m_appVersionText);
  return _AppVersion;
}

bool ZebSDKMgr::IsHeartRunning() const {
  // The null test lets this be asked while no routine service exists; the answer is then false.
  return GameEntry::Services().routines != nullptr && GameEntry::Routines().IsRunning(processHeart);
}

// ---- Signing ----

void ZebSDKMgr::AddCommonFields(FieldMap& fields) {
  // AppVersion() may throw for a bad version text; the map is then unchanged, because the
  // arguments are evaluated before the first field is added.
  AddCommonFields(fields, UID, BossId, UserId, AppVersion());
}

void ZebSDKMgr::AddCommonFields(FieldMap& fields, const std::string& uid, const std::string& bossId,
                                const std::string& userId, int appVersion) {
  // try_emplace keeps a value the caller has set, so a request can override its UserId, for
  // example. It reads only its arguments and no member, which lets the network thread call it with
  // the identity copied at the start.
  fields.try_emplace("UID", uid);
  fields.try_emplace("BossId", bossId);
  fields.try_emplace("UserId", userId);
  fields.try_emplace("AppVersion", std::to_string(appVersion));
}

std::string ZebSDKMgr::TextToSign(const FieldMap& fields) {
  size_t length = 0;
  for (const auto& [key, value] : fields) length += value.size();
  std::string text;
  // Leaves room for the key, so that a caller can append it without another allocation.
  text.reserve(length + appSignKey.size());
  for (const auto& [key, value] : fields) {
    // Only values go in, in key order, with no names or separators: AppVersion=123, BossId=7 and
    // UID=u give "1237u". Key order is byte order, so upper-case names come before lower-case
    // ones.
    if (key != kSignField) text += value;
  }
  return text;
}

std::string ZebSDKMgr::Sign(const FieldMap& fields) {
  return Sign(fields, appSignKey);
}

std::string ZebSDKMgr::Sign(const FieldMap& fields, std::string_view signKey) {
  // The same bytes as Md5(TextToSign(fields) + key), without joining a long value first.
  Md5Digest digest;
  // The digest depends on the map's sorted order, so the container must not become an unordered
  // one. The signature field is skipped, which gives the same result whether or not the map holds
  // one already.
  for (const auto& [key, value] : fields) {
    if (key != kSignField) digest.Update(value);
  }
  digest.Update(signKey);
  return digest.HexDigest();
}

std::string ZebSDKMgr::RequestUrl(const std::string& apiName) {
  return ServiceUrl::IsWholeUrl(apiName) ? apiName : appServerUrl + apiName;
}

ZebSDKMgr::SignedRequest ZebSDKMgr::BuildSignedRequest(const std::string& apiName,
                                                       const FieldMap* postData) {
  SignedRequest request;
  request.url = RequestUrl(apiName);
  std::string error;
  // Thrown before anything is started, so PostFormMsgAsync can catch it and try the secondary base
  // URL.
  if (!ServiceUrl::IsValid(request.url, error)) {
    throw std::invalid_argument(
        engine::Format("the request URL \"{0}\" cannot be used: {1}", request.url, error));
  }
  // Works on a copy: the caller's map, often the shared postData, gets neither the common fields
  // nor the signature.
  if (postData != nullptr) request.fields = *postData;
  // A stale signature in the caller's map is replaced, never signed over.
  request.fields.erase(kSignField);
  AddCommonFields(request.fields);
  // Signing comes last. A field added or changed after this line would not be covered by the
  // signature.
  request.fields.emplace(kSignField, Sign(request.fields));
  return request;
}

// ---- Request layer ----

ZebSDKMgr::Exchange ZebSDKMgr::MakeExchange(std::string url, FieldMap fields,
                                            const std::string& method, int timeOut) {
  std::string error;
  if (!ServiceUrl::IsValid(url, error)) {
    throw std::invalid_argument(
        engine::Format("the request URL \"{0}\" cannot be used: {1}", url, error));
  }
  Exchange exchange;
  // A negative timeout becomes 0 before it reaches the HTTP client.
  exchange.timeoutSeconds = std::max(0, timeOut);
  exchange.post = UpperCase(method) == "POST";
  exchange.form.reserve(fields.size());
  // Map keys are const and have to be copied; the values can be moved, which spares a copy of a
  // large save block.
  for (auto& [key, value] : fields) exchange.form.emplace_back(key, std::move(value));
  // Any method other than POST, whatever its letter case, is sent as a GET with its fields in the
  // query. "/a?x=1" with y=2 becomes "/a?x=1&y=2", while "/a" becomes "/a?y=2". The form is then
  // cleared so the fields are not kept in two places.
  if (!exchange.post && !exchange.form.empty()) {
    // Query values are percent-encoded like a form body, so that any text survives the URL.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += engine::HttpClient::EncodeForm(exchange.form);
    exchange.form.clear();
  }
  exchange.url = std::move(url);
  return exchange;
}

engine::Routine ZebSDKMgr::RunExchange(Exchange exchange, ExchangeDone done) {
  // A coroutine, so `exchange` and `done` are taken by value: the frame outlives the call, and
  // references to the caller's locals would dangle at the first wait.
  engine::HttpClient& http = GameEntry::WebRequest();
  // Being offline is reported through `done` like any transport failure, so callers have one path
  // for both.
  if (!http.IsReachable()) {
    engine::HttpResult offline;
    offline.transportFailure = true;
    offline.error = kNotReachable;
    done(offline);
    co_return;
  }
  std::optional<engine::HttpResult> result;
  // Declared after `result`, so it is destroyed first: an unanswered request is cancelled before
  // the variable its callback writes to is gone.
  InFlight flight(http);
  // Only stores the answer. `done` runs below from the routine itself, not from inside the
  // client's callback.
  auto onEnd = [&result](const engine::HttpResult& ended) { result = ended; };
  if (exchange.post) {
    flight.id = http.PostForm(exchange.url, exchange.form, exchange.timeoutSeconds, onEnd);
  } else {
    flight.id = http.Get(exchange.url, exchange.timeoutSeconds, onEnd);
  }
  // The client holds its own copy of the body now.
  exchange.form = {};
  while (!result) co_await engine::WaitFrame{};
  // The request has ended, so the guard must not cancel it when the frame goes.
  flight.id = engine::HttpClient::kInvalidRequest;
  done(*result);
}

engine::Routine ZebSDKMgr::SendHttpMsg(std::string url, FieldMap post, std::string method,
                                       Callback callback, int timeOut) {
  // This function is not a coroutine, so MakeExchange throws during the call itself, where the
  // caller's try block can catch it. Inside the routine the error would come up only after the
  // caller had moved on.
  Exchange exchange = MakeExchange(std::move(url), std::move(post), method, timeOut);
  return RunExchange(std::move(exchange),
                     [callback = std::move(callback)](const engine::HttpResult& result) {
                       if (!callback) return;
                       // Success means that an answer arrived, whatever its HTTP status; the
                       // callback has to judge the body. PostFormMsgAsync_WhiteBytes is stricter
                       // and accepts only 2xx.
                       if (result.transportFailure) {
                         callback(false, result.error);
                       } else {
                         callback(true, result.body);
                       }
                     });
}

engine::Routine ZebSDKMgr::SendHttpMsg_Zeb(const std::string& apiName, const FieldMap* postData,
                                           Callback callback, int timeOut) {
  SignedRequest request = BuildSignedRequest(apiName, postData);
  return SendHttpMsg(std::move(request.url), std::move(request.fields), "POST", std::move(callback),
                     timeOut);
}

void ZebSDKMgr::AppendLogFields(std::string& out, const FieldMap* postData,
                                const FieldMap* signedFields) {
  // The signed fields win when both maps are given. The signature is left out of the loop and
  // written last, unencoded and at full length. The map must hold one, since at() throws
  // otherwise.
  if (signedFields != nullptr) {
    for (const auto& [key, value] : *signedFields) {
      if (key != kSignField) AppendLoggedField(out, key, value);
    }
    out += "&Sign=";
    out += signedFields->at(kSignField);
  } else if (postData != nullptr) {
    for (const auto& [key, value] : *postData) AppendLoggedField(out, key, value);
  }
}

PostTask ZebSDKMgr::PostFormMsgAsync(const std::string& apiName, const FieldMap* postData,
                                     Callback callback, bool isAutoPackage, int timeOutSec) {
  // Kept because switchAppServerUrl changes appServerUrl; the log line and the test for a retry
  // need the base this attempt used.
  const std::string baseAtStart = appServerUrl;
  try {
    SignedRequest request = BuildSignedRequest(apiName, postData);
    std::string logFields;
    // isAutoPackage changes only this log line: the signed fields when true, the caller's own when
    // false. The request is signed and completed in both cases.
    AppendLogFields(logFields, isAutoPackage ? nullptr : postData,
                    isAutoPackage ? &request.fields : nullptr);
    engine::Log::Info("PostFormMsg req: {0},{1}", request.url, logFields);
    // The callback is copied, not moved, because the handler below needs it if starting fails.
    engine::Routine routine = SendHttpMsg(std::move(request.url), std::move(request.fields), "POST",
                                          callback, timeOutSec);
    GameEntry::Routines().Start(this, std::move(routine));
    // Completed means started. The answer, or a transport failure, comes later through the
    // callback, and such a failure does not switch the base URL.
    return PostTask::Completed();
  } catch (const std::exception& e) {
    engine::Log::Warning("PostFormMsg err: {0},{1}", baseAtStart + apiName, e.what());
    // Only a request under the base URL can be helped by another base URL.
    if (!ServiceUrl::IsWholeUrl(apiName) && baseAtStart != appServerUrl2 && switchAppServerUrl()) {
      // Runs at most once per call: after the switch the base equals the secondary one, so the
      // nested call cannot come here again. It uses kRetryTimeOutSec in place of the caller's
      // timeout, and its task is what the caller gets.
      return PostFormMsgAsync(apiName, postData, std::move(callback), isAutoPackage,
                              kRetryTimeOutSec);
    }
    // The callback runs before this function returns, so a caller must be ready for it during its
    // own call.
    if (callback) callback(false, e.what());
    return PostTask::Failed(std::string("PostFormMsg Error:") + e.what());
  }
}

PostTask ZebSDKMgr::PostFormMsgAsync_WhiteBytes(const std::string& apiName,
                                                const FieldMap* postData, BytesCallback callback) {
  PostTask task = PostTask::Pending();
  // The single failure path, for errors at the start and for those after the exchange. It holds
  // copies because the routine may run it long after this function has returned. The callback
  // comes before the task's failure, so whoever sees the task completed knows the callback has
  // run.
  auto fail = [task, callback, apiName](const std::string& error) {
    engine::Log::Warning("PostFormMsg err: {0},{1}", apiName, error);
    if (callback) callback(false, std::nullopt);
    task.Fail("PostFormMsg Error:" + error);
  };
  try {
    FieldMap fields = postData != nullptr ? *postData : FieldMap{};
    for (const char* key : kCommonKeys) {
      // The other posts keep a caller's value for a common field; here it is an error, and nothing
      // is sent.
      if (fields.count(key) != 0) {
        throw std::invalid_argument(
            engine::Format("the field {0} is already set; the common fields are added here", key));
      }
    }
    AddCommonFields(fields);
    // Must be computed before the values are moved into the form below, which leaves the map's
    // strings unspecified.
    const std::string sign = Sign(fields);
    // The signature goes last, after the fields in key order.
    Exchange exchange = MakeExchange(appServerUrl + apiName, {}, "POST", kDefaultTimeOutSec);
    // MakeExchange got an empty map, so the form is filled by hand. It keeps its insertion order,
    // which a map, placing the signature among the sorted keys, would not.
    exchange.form.reserve(fields.size() + 1);
    for (auto& [key, value] : fields) exchange.form.emplace_back(key, std::move(value));
    exchange.form.emplace_back(kSignField, sign);

    auto done = [task, callback, apiName, fail](const engine::HttpResult& result) {
      if (result.transportFailure) {
        fail(result.error);
        return;
      }
      // The body is handed on as raw bytes, so an error page must not pass for data: 200 to 299 is
      // accepted, 304 or 404 fails.
      if (result.status < 200 || result.status > 299) {
        fail(engine::Format("the service answered with HTTP status {0}", result.status));
        return;
      }
      Bytes bytes(result.body.begin(), result.body.end());
      engine::Log::Info("PostFormMsg res: {0},{1}", apiName,
                        engine::Format("{0} bytes", bytes.size()));
      if (callback) callback(true, bytes);
      task.Complete();
    };
    GameEntry::Routines().Start(this, RunExchange(std::move(exchange), std::move(done)));
  } catch (const std::exception& e) {
    fail(e.what());
  }
  return task;
}

void ZebSDKMgr::PostFormMsgOffFrame(const char* apiName, const FieldMap& postData,
                                    OffFrameFormPost::AnswerReader reader,
                                    OffFrameFormPost::Outcome outcome, int timeOutSec) {
  // False from here means another way has to be taken, and the ordinary post below then does the
  // reporting of errors. There the reader runs where the callback is called, not on the network
  // thread.
  if (StartOffFrame(apiName, postData, reader, outcome, timeOutSec)) return;
  PostFormMsgAsync(
      apiName, &postData,
      [reader, outcome = std::move(outcome)](bool success, const std::string& text) {
        const bool result = reader != nullptr ? reader(success, text) : success;
        if (outcome) outcome(result);
      },
      true, timeOutSec);
}

bool ZebSDKMgr::StartOffFrame(const char* apiName, const FieldMap& postData,
                              OffFrameFormPost::AnswerReader reader,
                              OffFrameFormPost::Outcome& outcome, int timeOutSec) {
  engine::HttpClient* http = GameEntry::Services().webRequest;
  // Each early false leaves `outcome` untouched for the ordinary post.
  if (m_destroyed || http == nullptr || !http->IsReachable()) return false;
  int appVersion = 0;
  try {
    appVersion = AppVersion();
  } catch (const std::exception&) {
    return false;  // the ordinary front reports it
  }
  const bool wholeUrl = ServiceUrl::IsWholeUrl(apiName);
  // Empty for a whole URL, so that the comparison and the check below see the name alone.
  const std::string_view base = wholeUrl ? std::string_view() : std::string_view(appServerUrl);
  // A free post that last carried this URL first: its buffers fit the request, and the URL was
  // found usable then. Else one never used, so that each post keeps to one kind of request;
  // else any free one.
  OffFrameFormPost* post = nullptr;
  OffFrameFormPost* unused = nullptr;
  OffFrameFormPost* other = nullptr;
  for (OffFrameFormPost& candidate : m_offFramePosts) {
    if (candidate.IsPending()) continue;
    // After a switch to the secondary base URL, posts that carried the old one no longer match, so
    // the new URL is checked before its first use.
    if (IsUrl(candidate.Url(), base, apiName)) {
      post = &candidate;
      break;
    }
    // An empty URL marks a post that Prepare has never filled. The reference picks which of the
    // two slots this candidate may take, and the first candidate found for a slot keeps it.
    OffFrameFormPost*& spare = candidate.Url().empty() ? unused : other;
    if (spare == nullptr) spare = &candidate;
  }
  const bool checked = post != nullptr;
  if (post == nullptr) post = unused != nullptr ? unused : other;
  // All posts are pending; the caller falls back to the ordinary path, so the request does not
  // wait for one to come free.
  if (post == nullptr) return false;
  if (!checked) {
    // Checked in a buffer that keeps its room, so a post's first use allocates nothing.
    m_offFrameUrl.assign(base);
    m_offFrameUrl.append(apiName);
    std::string error;
    if (!ServiceUrl::IsValid(m_offFrameUrl, error)) return false;
  }
  // The braces make an Identity of references, which need to last only for this call since Prepare
  // copies the texts. A later change of UserId does not touch a request already prepared.
  post->Prepare(appServerUrl, apiName, wholeUrl, postData,
                {UID, BossId, UserId, appVersion, appSignKey}, true, reader, std::move(outcome));
  // The posts never used yet make room for a request like this one now, so that one taken for
  // the first time later (while earlier ones are under way) copies into room it has. A post
  // used before keeps the room of its own kind of request, and is left alone: growing it here
  // would allocate on whichever steady frame finds it idle.
  for (OffFrameFormPost& unusedPost : m_offFramePosts)
    if (&unusedPost != post && unusedPost.Url().empty()) unusedPost.KeepRoomFor(*post);
  return http->StartOffFrame(*post, std::max(0, timeOutSec));
}

// Whether `url` is `base` followed by `apiName`, compared in place.
bool ZebSDKMgr::IsUrl(std::string_view url, std::string_view base, std::string_view apiName) {
  // The length is compared first, so substr stays within the text and most mismatches end there.
  // No joined string is built.
  return url.size() == base.size() + apiName.size() && url.substr(0, base.size()) == base &&
         url.substr(base.size()) == apiName;
}

bool ZebSDKMgr::switchAppServerUrl() {
  // The switch goes one way: nothing here returns to the first base URL while this object lives.
  // False also tells the caller that a retry would go to the same place.
  if (appServerUrl == appServerUrl2) return false;
  appServerUrl = appServerUrl2;
  engine::Log::Warning("backend: the secondary base URL {} is in use from now on", appServerUrl);
  return true;
}

std::string ZebSDKMgr::LogCostTime(std::string_view tag, std::string_view message) {
  const float now = engine::Time::realtimeSinceStartup();
  std::string cost = "-";
  // The first call has no earlier time to measure from and shows "-". A gap of 1.5 seconds shows
  // as 1500.
  if (recordTime) {
    // nearbyint rounds halves to even in the default rounding mode.
    cost = std::to_string(
        static_cast<long long>(std::nearbyint(static_cast<double>(now - *recordTime) * 1000.0)));
  }
  // The message is appended, and the finished line logged as an argument of "{}", so braces in the
  // message are not read as placeholders.
  std::string line = engine::Format("{0} costTime={1}: ", tag, cost);
  line += message;
  engine::Log::Info("{}", line);
  // Each call restarts the clock, so the next one measures the time since this line.
  recordTime = now;
  return line;
}

// ---- Service operations ----

void ZebSDKMgr::Post(const char* apiName, Callback callback, int timeOutSec) {
  // The request takes its own copy of postData during this call, so the next operation may clear
  // the map while this one is still under way.
  PostFormMsgAsync(apiName, &postData, std::move(callback), true, timeOutSec);
}

void ZebSDKMgr::AppStart(bool isFromBackground, Callback callback) {
  // Asked before SaveFirstAppStart below, which fills the setting this answer comes from.
  const bool firstStart = Globe::IsFirstAppStart();
  // OffLine counts the length of stay from here.
  appStartTime = ZebUtility::GetCurrentTimeSeconds();
  postData.clear();
  postData["DeviceMode"] = DeviceInfo::Model();
  AnalyticsMgr* analytics = Analytics();
  // Comes before the start report, so that the report is made with the UID already set as
  // identity.
  if (analytics != nullptr) analytics->Identify(UID);
  if (firstStart) Globe::SaveFirstAppStart();
  if (analytics != nullptr) analytics->AppStart(firstStart, isFromBackground);
  const std::string now = ZebUtility::LocalNowText();
  UserProfileSet({{"AppVersion", AnalyticsValue(m_appVersionText)},
                  {"BossId", AnalyticsValue(BossId)},
                  {"PlatformLast", AnalyticsValue(DeviceInfo::PlatformName())},
                  {"LastStartTime", AnalyticsValue(now)}});
  // CreateTime and BossId_First go through the set-once call, because this runs at each app start
  // and the plain call above is for values that follow the latest one.
  UserProfileSetOnce(
      {{"CreateTime", AnalyticsValue(now)}, {"BossId_First", AnalyticsValue(BossId)}});
  Post("api/Login/AppStart", std::move(callback));
}

void ZebSDKMgr::CheckVersion(int ResVersion, Callback callback) {
  postData.clear();
  postData["ResVersion"] = std::to_string(ResVersion);
  Post("api/Login/Version", std::move(callback));
}

void ZebSDKMgr::Register(const std::string& userId, int UserType, bool IsAutoLogin,
                         Callback callback) {
  // Set before the post, since AddCommonFields sends UserId with it. The new id stays in force
  // even if the request fails.
  UserId = userId;
  postData.clear();
  postData["IsAutoLogin"] = BoolText(IsAutoLogin);
  postData["UserType"] = std::to_string(UserType);
  Post("api/Login/Register", std::move(callback));
}

void ZebSDKMgr::UserLogin(const std::string& userId, bool IsAutoRegist, Callback callback) {
  UserId = userId;
  postData.clear();
  postData["IsAutoRegist"] = BoolText(IsAutoRegist);
  Post("api/Login/UserLogin",
       [this, callback = std::move(callback)](bool success, const std::string& text) {
         // The caller hears the answer first, failures included; the heartbeat and the reports
         // follow only when the service was reached. The captured `this` stays valid because
         // OnDestroy stops the routines that hold this callback.
         if (callback) callback(success, text);
         // Reaching the service is what counts, whatever the answer's code says.
         if (!success) return;
         // Restarts a running heartbeat, so logging in again does not leave two.
         StartHeart();
         if (AnalyticsMgr* analytics = Analytics()) analytics->Login();
         const std::string now = ZebUtility::LocalNowText();
         UserProfileSetOnce({{"BossId_First", AnalyticsValue(BossId)},
                             {"CreateTime", AnalyticsValue(now)},
                             {"RegisterTime", AnalyticsValue(now)}});
       });
}

void ZebSDKMgr::OffLine(OptText OffType, OptText ArgStr1, OptText ArgStr2) {
  const int64_t now = ZebUtility::GetCurrentTimeSeconds();
  // Without a start time there is no stay to measure.
  const int64_t staySecond = appStartTime > 0 ? std::max<int64_t>(0, now - appStartTime) : 0;
  // Cleared so that the same stay is not counted twice. With a start at 1000 and now at 1090 this
  // call reports 90; a second one before a new start reports 0. A clock set back also gives 0, not
  // a negative stay.
  appStartTime = 0;
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->AppEnd(staySecond, std::move(OffType), std::move(ArgStr1), std::move(ArgStr2));
  }
  postData.clear();
  postData["StaySecond"] = std::to_string(staySecond);
  Post("api/Login/OffLine", nullptr);
}

// Sent every minute for the whole run: the shared map is refilled in place when it holds the
// heartbeat's field already, and the request is built off the frame thread.
void ZebSDKMgr::Heart(int IntervalSeond) {
  static const std::string kIntervalField = "IntervalSeond";
  if (postData.size() != 1 || postData.begin()->first != kIntervalField) {
    postData.clear();
    postData.emplace(kIntervalField, std::string());
  }
  // Overwrites the only value in place; the map node and its key are kept from beat to beat.
  postData.begin()->second = std::to_string(IntervalSeond);
  // With neither a reader nor an outcome, a failed beat has no effect on the game and the next one
  // is sent as usual.
  PostFormMsgOffFrame("api/Login/Heart", postData, nullptr, nullptr);
}

void ZebSDKMgr::GetUserData(const std::vector<std::string>& Keys, Callback callback) {
  std::string joined;
  for (const std::string& key : Keys) {
    // Gives "a,b" for two keys and an empty text for an empty list, which is still sent.
    if (!joined.empty()) joined += ',';
    joined += key;
  }
  postData.clear();
  postData["Keys"] = joined;
  Post("api/Data/GetUserData", std::move(callback));
}

void ZebSDKMgr::GetUserBlockData(const std::string& KeyName, Callback callback) {
  postData.clear();
  postData["Key"] = KeyName;
  Post("api/Data/GetUserBlockData", std::move(callback));
}

void ZebSDKMgr::SaveUserBlockData(const std::string& KeyName, const std::string& KeyValue,
                                  Callback callback) {
  postData.clear();
  postData["Key"] = KeyName;
  postData["Value"] = KeyValue;
  Post("api/Data/SaveUserBlockData", std::move(callback));
}

void ZebSDKMgr::GetUserScore(int ScoreType, Callback callback) {
  postData.clear();
  postData["ScoreType"] = std::to_string(ScoreType);
  Post("api/Data/GetUserScore", std::move(callback));
}

void ZebSDKMgr::SaveUserScore(int ScoreType, int ScoreNum, bool IsAdditional, int ValidTimeType,
                              Callback callback) {
  postData.clear();
  postData["IsAdditional"] = BoolText(IsAdditional);
  postData["ScoreNum"] = std::to_string(ScoreNum);
  postData["ScoreType"] = std::to_string(ScoreType);
  postData["ValidTimeType"] = std::to_string(ValidTimeType);
  Post("api/Data/SaveUserScore", std::move(callback));
}

void ZebSDKMgr::GetScoreRank(int ScoreType, int TakeNum, int SkipNum, Callback callback) {
  postData.clear();
  postData["ScoreType"] = std::to_string(ScoreType);
  postData["SkipNum"] = std::to_string(SkipNum);
  postData["TakeNum"] = std::to_string(TakeNum);
  Post("api/Data/GetScoreRank", std::move(callback));
}

void ZebSDKMgr::LevelStart(int Level, OptText PlayArgs, int PlayIntArgs, int PlayIntArgs2) {
  EventId_CurrentPlayLevel = 0;
  postData.clear();
  postData["Level"] = std::to_string(Level);
  // A missing PlayArgs leaves the field out of both the request and its signature, while
  // LevelResult and LevelExit send it as an empty text. It is copied here because the analytics
  // call below moves the original.
  if (PlayArgs) postData["PlayArgs"] = *PlayArgs;
  postData["PlayIntArgs"] = std::to_string(PlayIntArgs);
  postData["PlayIntArgs2"] = std::to_string(PlayIntArgs2);
  Post("api/Data/LevelStart", [](bool, const std::string&) {});
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->GameLevelStart(Level, std::move(PlayArgs), PlayIntArgs, PlayIntArgs2);
  }
}

void ZebSDKMgr::LevelResult(int PlayLevel, bool IsWin, OptText PlayArgs, int PlaySecond,
                            bool CheckMaxLevel, int EventId, int PlayIntArgs, int PlayIntArgs2) {
  postData.clear();
  postData["CheckMaxLevel"] = BoolText(CheckMaxLevel);
  postData["EventId"] = std::to_string(EventId);
  postData["PlayArgs"] = PlayArgs.value_or("");
  postData["PlayIntArgs"] = std::to_string(PlayIntArgs);
  postData["PlayIntArgs2"] = std::to_string(PlayIntArgs2);
  postData["PlayLevel"] = std::to_string(PlayLevel);
  // 1 is a win and 2 a loss; LevelExit sends 3 to the same address. Analytics gets the same
  // numbers, so the three values must stay in step in both methods.
  postData["PlayResult"] = IsWin ? "1" : "2";
  postData["PlaySecond"] = std::to_string(PlaySecond);
  Post("api/Data/LevelResult", nullptr);
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->GameLevelResult(PlayLevel, IsWin ? 1 : 2, PlaySecond, std::nullopt, PlayIntArgs,
                               PlayIntArgs2);
  }
}

void ZebSDKMgr::LevelExit(int PlayLevel, OptText PlayArgs, int PlaySecond, int EventId,
                          int PlayIntArgs, int PlayIntArgs2) {
  postData.clear();
  postData["EventId"] = std::to_string(EventId);
  postData["PlayArgs"] = PlayArgs.value_or("");
  postData["PlayIntArgs"] = std::to_string(PlayIntArgs);
  postData["PlayIntArgs2"] = std::to_string(PlayIntArgs2);
  postData["PlayLevel"] = std::to_string(PlayLevel);
  postData["PlayResult"] = "3";
  postData["PlaySecond"] = std::to_string(PlaySecond);
  Post("api/Data/LevelResult", nullptr);
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->GameLevelResult(PlayLevel, 3, PlaySecond, std::nullopt, PlayIntArgs, PlayIntArgs2);
  }
}

void ZebSDKMgr::OrderAdd(const std::string& ProductId, const Decimal& Price,
                         const std::string& MoneyName, Callback callback, OptText Extend1,
                         OptText Extend2, OptText OrderId) {
  postData.clear();
  if (Extend1) postData["Extend1"] = *Extend1;
  if (Extend2) postData["Extend2"] = *Extend2;
  postData["MoneyName"] = MoneyName;
  if (OrderId) postData["OrderId"] = *OrderId;
  // The service gets the text, so "4.90" keeps its zero; analytics below gets the double 4.9.
  postData["Price"] = Price.Text();
  postData["ProductId"] = ProductId;
  Post("api/Order/AddOrder", std::move(callback));
  // Stays set until OrderUpdate. Meanwhile a pause is taken as part of the purchase, not as
  // leaving the game: no OffLine is sent and the heartbeat goes on.
  m_isInPurchase = true;
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->PurchaseStart("", ProductId, Price.Value(), std::nullopt, std::move(Extend1));
  }
}

void ZebSDKMgr::OrderUpdate(const std::string& OrderId, const std::string& ProductId,
                            const Decimal& Price, int PayStatus, int OrderStatus, Callback callback,
                            OptText Extend1, OptText Extend2, OptText ThirdOrderId) {
  postData.clear();
  if (Extend1) postData["Extend1"] = *Extend1;
  if (Extend2) postData["Extend2"] = *Extend2;
  postData["OrderId"] = OrderId;
  postData["OrderStatus"] = std::to_string(OrderStatus);
  postData["PayStatus"] = std::to_string(PayStatus);
  if (ThirdOrderId) postData["ThirdOrderId"] = *ThirdOrderId;
  Post("api/Order/UpdateOrder", std::move(callback));
  // Ends the purchase whatever the two statuses say, so later pauses count as leaving again.
  m_isInPurchase = false;
  if (AnalyticsMgr* analytics = Analytics()) {
    // Analytics gets one yes or no: only PayStatus 2 counts as paid. The service gets both status
    // numbers and no price.
    analytics->PurchaseResult(OrderId, ProductId, Price.Value(), PayStatus == 2, std::move(Extend1),
                              std::nullopt, std::move(Extend2));
  }
}

void ZebSDKMgr::GetOrderInfo(const std::string& OrderId, Callback callback) {
  postData.clear();
  postData["OrderId"] = OrderId;
  Post("api/Order/GetOrderInfo", std::move(callback));
}

void ZebSDKMgr::GetServerTimestamp(bool isMillisecond, Callback callback) {
  postData.clear();
  postData["MS"] = BoolText(isMillisecond);
  // The base is joined here, so PostFormMsgAsync takes it for a whole URL and does not switch to
  // the secondary base when the start fails. The log line shows only the MS field, because
  // isAutoPackage is false.
  PostFormMsgAsync(appServerUrl + "api/Common/getTimestamp", &postData, std::move(callback), false,
                   5);
}

void ZebSDKMgr::Feedback(int DataType, const std::string& DataArgs, const std::string& DataText,
                         const std::string& DataExtend, Callback callback) {
  postData.clear();
  postData["DataArgs"] = DataArgs;
  postData["DataExtend"] = DataExtend;
  postData["DataText"] = DataText;
  postData["DataType"] = std::to_string(DataType);
  postData["DeviceMode"] = DeviceInfo::Model();
  Post("api/User/Feedback", std::move(callback));
}

void ZebSDKMgr::RedeemCode(const std::string& Code, Callback callback) {
  postData.clear();
  postData["Code"] = Code;
  Post("api/User/RedeemCode", std::move(callback));
}

// ---- Reporting operations ----

void ZebSDKMgr::UpdateAppStart(int AppVersion_To, OptText ArgStr) {
  if (AnalyticsMgr* analytics = Analytics()) {
    // AppVersion() throws for a bad version text, and nothing here catches it.
    analytics->DownAppStart(AppVersion(), AppVersion_To, std::move(ArgStr));
  }
}

void ZebSDKMgr::UpdateResStart(int HotVersion_Current, int HotVersion_To, OptText ArgStr) {
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->HotStart(HotVersion_Current, HotVersion_To, std::move(ArgStr));
  }
}

void ZebSDKMgr::UpdateResEnd(int HotVersion_Current, int HotVersion_To, bool IsSuccess,
                             OptText ArgStr) {
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->HotResult(HotVersion_Current, HotVersion_To, IsSuccess, std::move(ArgStr));
  }
}

void ZebSDKMgr::Ad_ReadyPlay(const std::string& AdId, int AdType, const std::string& AdBoss,
                             const std::string& AdCode, bool IsFailed, OptText FailedDesc,
                             OptInt ArgInt1, OptText ArgStr1) {
  (void)AdCode;  // not reported
  // Set for the time the ad is on screen, so that the pause it may cause is not taken as leaving.
  // Ad_PlayFailed and Ad_FinishAward clear it.
  m_isAdPlaying = true;
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->AdClick(AdId, AdType, AdBoss, IsFailed, std::move(FailedDesc), ArgInt1,
                       std::move(ArgStr1));
  }
  // The attempt is reported above either way, but only an ad that can be shown raises the
  // counters: type 3 the interstitial one, type 2 the reward one, other types none.
  if (IsFailed) return;
  if (AdType == 3) {
    IncrementCounter("AdInterstitialShowNum");
  } else if (AdType == 2) {
    IncrementCounter("AdRewardShowNum");
  }
}

void ZebSDKMgr::Ad_PlayFailed(const std::string& AdId, int AdType, const std::string& AdBoss,
                              int AdPlayId, OptText FailedDesc, OptInt ArgInt1, OptText ArgStr1) {
  (void)AdPlayId;
  m_isAdPlaying = false;
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->AdResult(AdId, AdType, AdBoss, false, std::move(FailedDesc), ArgInt1,
                        std::move(ArgStr1));
  }
}

void ZebSDKMgr::Ad_FinishAward(const std::string& AdId, int AdType, const std::string& AdBoss,
                               int AdPlayId, OptText AwardDesc, OptInt ArgInt1, OptText ArgStr1) {
  (void)AdPlayId;
  (void)AwardDesc;
  m_isAdPlaying = false;
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->AdResult(AdId, AdType, AdBoss, true, std::nullopt, ArgInt1, std::move(ArgStr1));
  }
  // Counted at the award, so the gap between this counter and AdRewardShowNum is the number of
  // reward ads not watched to the end.
  if (AdType == 2) IncrementCounter("AdRewardFinishNum");
}

void ZebSDKMgr::IncrementCounter(const char* settingKey) {
  engine::SettingStore& settings = GameEntry::Setting();
  // A counter never stored starts from 0, so the first increment writes 1. The key serves as both
  // the setting's name and the profile property's name; renaming it would restart the count and
  // start a new property.
  const int count = settings.GetInt(settingKey, 0) + 1;
  settings.SetInt(settingKey, count);
  settings.Save();
  // The map is reused between calls, so it is emptied first; otherwise an earlier counter would be
  // sent along with this one.
  m_counterProfile.Clear();
  m_counterProfile.Set(settingKey, AnalyticsValue(static_cast<int32_t>(count)));
  UserProfileSet(m_counterProfile);
}

void ZebSDKMgr::SimpleEventAdd(const std::string& EventName, OptInt ValInt1, OptInt ValInt2,
                               OptText ValString1, OptText ValString2, OptText ValText,
                               Callback callback) {
  (void)ValText;
  (void)callback;  // nothing goes to the service, so there is no answer to hand back
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->SimpleEvent(EventName, ValInt1, ValInt2, std::nullopt, std::move(ValString1),
                           std::move(ValString2), std::nullopt);
  }
}

void ZebSDKMgr::LogEvent_UnlockPos(int areaId, int posId, bool isAd) {
  // The text is given in both cases, so a position unlocked without an ad reports an empty text
  // rather than a missing one.
  SimpleEventAdd("UnlockPos", areaId, posId, std::string(isAd ? "ad" : ""));
}

void ZebSDKMgr::LogEvent_UnlockArea(int areaId, bool isAdvance) {
  SimpleEventAdd("UnlockArea", areaId, isAdvance ? 1 : 0);
}

void ZebSDKMgr::LogPageVisit(const std::string& PageId, int PageGroup, OptInt ArgInt1,
                             OptInt ArgInt2, OptInt ArgInt3, OptText ArgStr1, OptText ArgStr2,
                             OptText ArgStr3) {
  (void)PageGroup;
  if (PageId.empty()) {
    engine::Log::Error("PageId can not be null");
    return;
  }
  // The native tracker is told on each visit to this page, also when no analytics manager exists.
  if (PageId == "UIMain") Native::TrackerData("game_start", "", "");
  if (AnalyticsMgr* analytics = Analytics()) {
    // The texts are passed without std::move here because the record below still needs them.
    analytics->PageVisit(PageId, ArgInt1, ArgInt2, ArgInt3, ArgStr1, ArgStr2, ArgStr3);
  }
  // Remembered even without analytics, since later button clicks take their page and missing
  // arguments from it.
  lastPageVisitInfo = PageVisitInfo{PageId,
                                    ArgInt1,
                                    ArgInt2,
                                    ArgInt3,
                                    std::move(ArgStr1),
                                    std::move(ArgStr2),
                                    std::move(ArgStr3)};
}

void ZebSDKMgr::LogPageExit(const std::string& PageId, OptInt ArgInt1, OptInt ArgInt2,
                            OptInt ArgInt3, OptText ArgStr1, OptText ArgStr2, OptText ArgStr3) {
  (void)ArgInt1, (void)ArgInt2, (void)ArgInt3, (void)ArgStr1, (void)ArgStr2, (void)ArgStr3;
  if (PageId.empty()) {
    engine::Log::Error("PageId can not be null");
    return;
  }
  // Only the exit of the remembered page forgets it. If B opens over A and A then exits, B stays
  // remembered.
  if (EqualLastPageId(PageId)) lastPageVisitInfo.reset();
}

void ZebSDKMgr::LogButtonClick(const std::string& ButtonId, OptText PageId, OptInt ArgInt1,
                               OptInt ArgInt2, OptInt ArgInt3, OptText ArgStr1, OptText ArgStr2,
                               OptText ArgStr3) {
  if (ButtonId.empty()) {
    engine::Log::Error("ButtonId can not be null");
    return;
  }
  if (AnalyticsMgr* analytics = Analytics()) {
    analytics->ButtonClick(ButtonId, std::move(PageId), ArgInt1, ArgInt2, ArgInt3,
                           std::move(ArgStr1), std::move(ArgStr2), std::move(ArgStr3));
  }
}

bool ZebSDKMgr::EqualLastPageId(const std::string& pageId) const {
  return lastPageVisitInfo && lastPageVisitInfo->PageId == pageId;
}

void ZebSDKMgr::LogButtonClick_ToPageVisitInfo(const std::string& buttonId,
                                               const PageVisitInfo* info, OptInt ArgInt1,
                                               OptInt ArgInt2, OptInt ArgInt3, OptText ArgStr1,
                                               OptText ArgStr2, OptText ArgStr3) {
  // An explicit page wins over the remembered one. The pointer into lastPageVisitInfo stays valid,
  // since nothing below changes that member.
  if (info == nullptr && lastPageVisitInfo) info = &*lastPageVisitInfo;
  if (info == nullptr) {
    LogButtonClick(buttonId, std::string("main unknow"), ArgInt1, ArgInt2, ArgInt3,
                   std::move(ArgStr1), std::move(ArgStr2), std::move(ArgStr3));
    return;
  }
  // A number given as 0 and a text left out take the page's value.
  auto number = [](const OptInt& given, const OptInt& page) {
    // With 7 on the page, a given 0 becomes 7 and a given 5 stays 5. A number left out stays left
    // out, unlike a text, so a real 0 cannot be reported while the page holds another value.
    return given && *given == 0 ? page : given;
  };
  // Only a missing text is replaced; an empty one counts as given and is kept.
  auto text = [](OptText given, const OptText& page) { return given ? std::move(given) : page; };
  LogButtonClick(buttonId, info->PageId, number(ArgInt1, info->ArgInt1),
                 number(ArgInt2, info->ArgInt2), number(ArgInt3, info->ArgInt3),
                 text(std::move(ArgStr1), info->ArgStr1), text(std::move(ArgStr2), info->ArgStr2),
                 text(std::move(ArgStr3), info->ArgStr3));
}

void ZebSDKMgr::UserProfileSet(const engine::AnalyticsProperties& properties,
                               float delayUploadTime) {
  AnalyticsMgr* analytics = Analytics();
  if (analytics == nullptr) return;
  // A Gold value set by the caller wins. When it is there, or no current gold is known, the
  // properties go out unchanged and without a copy.
  const std::optional<int> gold =
      properties.Contains("Gold") ? std::nullopt : AnalyticsMgr::CurrentGold();
  if (!gold) {
    analytics->ProfileSet(properties, delayUploadTime);
    return;
  }
  // The gold joins a copy in the profile map this client keeps, which keeps its room.
  m_profile = properties;
  // m_profile must stay separate from m_counterProfile: IncrementCounter passes the latter in as
  // `properties`, which is const here and must not gain the gold.
  m_profile.Set("Gold", AnalyticsValue(static_cast<int32_t>(*gold)));
  analytics->ProfileSet(m_profile, delayUploadTime);
}

void ZebSDKMgr::UserProfileSetOnce(const engine::AnalyticsProperties& properties) {
  if (AnalyticsMgr* analytics = Analytics()) analytics->ProfileSetOnce(properties);
}

// ---- Heartbeat and application state ----

void ZebSDKMgr::StartHeart() {
  engine::Routines& routines = GameEntry::Routines();
  // At most one heartbeat runs, because the old one is stopped before its handle is overwritten.
  if (routines.IsRunning(processHeart)) routines.Stop(processHeart);
  processHeart = routines.Start(this, HeartLoop());
}

engine::Routine ZebSDKMgr::HeartLoop() {
  for (;;) {
    // Waits before it sends, so the first beat comes one interval after the login. The interval is
    // read again each round, so a change takes effect from the next wait. The loop has no end of
    // its own; stopping processHeart or OnDestroy ends it.
    co_await engine::WaitRealSeconds{static_cast<float>(heartInterval)};
    Heart(heartInterval);
  }
}

void ZebSDKMgr::OnApplicationPause(void* sender, const engine::ApplicationPauseEvent& e) {
  (void)sender;
  // An ad or a purchase can put its own screen in front and pause the app. While one is open,
  // neither the pause nor the return is treated as leaving.
  const bool busy = m_isAdPlaying || m_isInPurchase;
  if (e.paused) {
    if (!busy) {
      OffLine();
      // A phone runs no timers in the background; a desktop would keep beating while away.
      GameEntry::Routines().Stop(processHeart);
    }
  } else if (isPause && !busy) {
    // The stay reported by the next OffLine counts from this return to the foreground.
    appStartTime = ZebUtility::GetCurrentTimeSeconds();
    // Logging in again also restarts the heartbeat that the pause stopped, once the service has
    // been reached. It uses the current UserId and asks for no automatic registration.
    UserLogin(UserId, false, nullptr);
  }
  // Updated even when the pause was ignored as busy, because the next event and the quit handler
  // read it. It comes last since the branch above needs the previous state.
  isPause = e.paused;
}

void ZebSDKMgr::OnApplicationQuit(void* sender, const engine::ApplicationQuitEvent& e) {
  (void)sender;
  (void)e;
  // After an ordinary pause OffLine has gone out and the heartbeat has stopped; a second OffLine
  // would only report a stay of 0.
  if (isPause) return;
  OffLine();
  GameEntry::Routines().Stop(processHeart);
}

}  // namespace game
