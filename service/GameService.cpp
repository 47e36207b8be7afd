/*
 * Runs each named request as one operation and answers with a ResultInfo. Handle finds the member
 * function in a static table, lets CheckUserId tie the request's UserId to its UID, and then calls
 * the operation on a RequestFields view of the same field map. Operations read their fields before
 * they touch the store, and a RequestFieldError from such a read becomes a kBadField answer.
 * Users, scores, orders and events live in the store; the object itself only adds the clock and a
 * random engine guarded by a mutex.
 */
#include "service/GameService.h"

#include <chrono>
#include <cstdio>

#include "service/RequestFields.h"

namespace service {
namespace {

using nlohmann::json;

// Only UserId has to be non-empty; the other three fall back to "" when absent. The values are
// positional, so their order must follow Identity.
ServiceStore::Identity IdentityOf(const RequestFields& f) {
  return {f.NonEmpty("UserId"), f.TextOr("UID", ""), f.TextOr("BossId", ""),
          f.TextOr("AppVersion", "")};
}

// GetUserData looks its keys up in this object, so a name added here also becomes a readable
// attribute and hides a stored block of the same name.
json UserJson(const ServiceStore::User& u) {
  return {{"UserId", u.userId},
          {"UID", u.uid},
          {"BossId", u.bossId},
          {"AppVersion", u.appVersion},
          {"UserType", u.userType},
          {"RegisterTime", u.registerTime},
          {"LastLoginTime", u.lastLoginTime},
          {"LastHeartTime", u.lastHeartTime},
          {"LoginCount", u.loginCount},
          {"TotalStaySecond", u.totalStaySecond},
          {"MaxLevel", u.maxLevel}};
}

// The order's userId is left out of the answer.
json OrderJson(const ServiceStore::Order& o) {
  return {
      {"OrderId", o.orderId},           {"ProductId", o.productId},  {"Price", o.price},
      {"MoneyName", o.moneyName},       {"Extend1", o.extend1},      {"Extend2", o.extend2},
      {"ThirdOrderId", o.thirdOrderId}, {"PayStatus", o.payStatus},  {"OrderStatus", o.orderStatus},
      {"CreateTime", o.createTime},     {"UpdateTime", o.updateTime}};
}

// Starts from an explicit object so that a request with no other fields gives {} and not null.
// Sign is dropped because it only authenticates the request.
json FieldsJson(const FormFields& fields) {
  json out = json::object();
  for (const auto& [key, value] : fields)
    if (key != "Sign") out[key] = value;
  return out;
}

// Splits at commas and skips empty parts; spaces are kept as part of a key. "a,,b" gives a and b,
// and an empty text gives no keys.
std::vector<std::string> SplitKeys(const std::string& text) {
  std::vector<std::string> keys;
  size_t start = 0;
  // For "a,,b" start goes 0, 2, 3, 5: the part at 2 is empty and skipped, and 5 is past the size
  // 4, which ends the loop. Stepping past the end is what stops it after the last part.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) keys.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return keys;
}

}  // namespace

GameService::GameService(const ServiceConfig& config, ServiceStore& store, Clock clock)
    : m_config(config),
      m_store(store),
      m_clock(std::move(clock)),
      m_random(std::random_device{}()) {}

std::int64_t GameService::SystemClock() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Built once, on the first call, and shared by all instances; C++ makes that initialization
// thread-safe. The keys are views of string literals, so they outlive the map. A new operation
// needs an entry here to be reachable through Handle, and RequestNames lists the entries in byte
// order.
const std::map<std::string_view, GameService::Operation>& GameService::Operations() {
  static const std::map<std::string_view, Operation> operations = {
      {"api/Login/AppStart", &GameService::AppStart},
      {"api/Login/Version", &GameService::Version},
      {"api/Login/Register", &GameService::Register},
      {"api/Login/UserLogin", &GameService::UserLogin},
      {"api/Login/OffLine", &GameService::OffLine},
      {"api/Login/Heart", &GameService::Heart},
      {"api/Data/GetUserData", &GameService::GetUserData},
      {"api/Data/GetUserBlockData", &GameService::GetUserBlockData},
      {"api/Data/SaveUserBlockData", &GameService::SaveUserBlockData},
      {"api/Data/GetUserScore", &GameService::GetUserScore},
      {"api/Data/SaveUserScore", &GameService::SaveUserScore},
      {"api/Data/GetScoreRank", &GameService::GetScoreRank},
      {"api/Data/LevelStart", &GameService::LevelStart},
      {"api/Data/LevelResult", &GameService::LevelResult},
      {"api/Order/AddOrder", &GameService::AddOrder},
      {"api/Order/UpdateOrder", &GameService::UpdateOrder},
      {"api/Order/GetOrderInfo", &GameService::GetOrderInfo},
      {"api/Common/getTimestamp", &GameService::GetTimestamp},
      {"api/User/Feedback", &GameService::Feedback},
      {"api/User/RedeemCode", &GameService::RedeemCode},
  };
  return operations;
}

bool GameService::IsKnownRequest(std::string_view name) {
  return Operations().count(name) > 0;
}

std::vector<std::string_view> GameService::RequestNames() {
  std::vector<std::string_view> names;
  for (const auto& [name, op] : Operations()) names.push_back(name);
  return names;
}

bool GameService::IsOwnUserId(std::string_view uid, std::string_view userId) {
  if (userId == uid) return true;
  // The length test comes first so that the index and substr calls below stay in range. kAppId has
  // 14 characters, so for the UID "ab1" only an 18-character id can match: 14, the underscore at
  // index 14, and 3 for the UID.
  return userId.size() == kAppId.size() + 1 + uid.size() &&
         userId.substr(0, kAppId.size()) == kAppId && userId[kAppId.size()] == '_' &&
         userId.substr(kAppId.size() + 1) == uid;
}

bool GameService::SetsUserId(std::string_view name) {
  return name == "api/Login/Register" || name == "api/Login/UserLogin";
}

// The signature covers the values joined without separators, so characters can move from
// UserId into its neighbour UID (or back) and the sign still matches: "u1" + "tester1" signs
// the same as "u1test" + "er1". Tying each UserId to its UID closes that: the ids a client
// derives from its UID fit one way only, and any other id must have been set for this very UID
// by a registration or login first. Those two carry the id they set, so they may set one only
// for a UID the service already knows by a derived id (every client starts with one): a shifted
// login cannot invent a device to hold a shifted id.
std::optional<ResultInfo> GameService::CheckUserId(std::string_view name,
                                                   const FormFields& fields) {
  // Both fields are required for every operation, even one such as Version that reads neither,
  // because this check runs before the operation is called.
  const auto uidField = fields.find("UID");
  const auto userIdField = fields.find("UserId");
  if (uidField == fields.end()) return ResultInfo::Fail(ResultInfo::kBadField, "missing field UID");
  if (userIdField == fields.end())
    return ResultInfo::Fail(ResultInfo::kBadField, "missing field UserId");
  const std::string& uid = uidField->second;
  const std::string& userId = userIdField->second;
  if (IsOwnUserId(uid, userId)) {
    // Recording the derived id on first sight is what lets a later registration or login bring a
    // different UserId for this UID. The lookup avoids recording it again on each request.
    if (!m_store.HasUserId(uid, userId)) m_store.RecordUserId(uid, userId, NowSeconds());
    return std::nullopt;
  }
  // An id recorded earlier for this UID is accepted for every request name, not just for register
  // and login.
  if (m_store.HasUserId(uid, userId)) return std::nullopt;
  if (SetsUserId(name) && !userId.empty()) {
    if (!m_store.KnowsUid(uid))
      return ResultInfo::Fail(ResultInfo::kWrongUser,
                              "UserId is set only for a UID already seen with its own UserId");
    // This happens before the operation runs and is not undone here if the operation then fails: a
    // UserLogin that answers "user not registered" still leaves the id tied to the UID.
    m_store.RecordUserId(uid, userId, NowSeconds());
    return std::nullopt;
  }
  return ResultInfo::Fail(ResultInfo::kWrongUser, "UserId does not belong to this UID");
}

ResultInfo GameService::Handle(std::string_view name, const FormFields& fields) {
  auto it = Operations().find(name);
  if (it == Operations().end())
    return ResultInfo::Fail(ResultInfo::kUnknownRequest, "unknown request", 404);
  // Comes after the name lookup, so an unknown request records no user id.
  if (auto refused = CheckUserId(name, fields)) return *refused;
  try {
    // The temporary RequestFields lives until the call returns, so operations may hold references
    // to its texts while they run but must not keep them. Exceptions other than RequestFieldError
    // pass through to the caller.
    return (this->*(it->second))(RequestFields(fields));
  } catch (const RequestFieldError& e) {
    return ResultInfo::Fail(ResultInfo::kBadField, e.what());
  }
}

// Checks the form only and decodes nothing. "QQ==" passes; "QQ=A" fails because a letter follows
// padding, and "Q===" fails at index 1, since 1 + 2 is less than 4. The URL variant's '-' and '_'
// are refused.
bool GameService::IsBase64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (c == '=') {
      // Padding only at the very end, at most two characters.
      if (i + 2 < text.size()) return false;
      ++padding;
    } else if (!alphabet || padding > 0) {
      return false;
    }
  }
  return padding <= 2;
}

std::int64_t GameService::ValidUntil(std::int64_t validTimeType, std::int64_t nowSeconds) {
  using namespace std::chrono;
  // floor rounds towards the past, so times before 1970 also land on the start of their own day.
  // With nowSeconds 100000 today is day 1, and type 1 ends at day 2, which is 172800.
  const sys_days today = floor<days>(sys_seconds{seconds{nowSeconds}});
  sys_days end;
  switch (validTimeType) {
    case 1:
      end = today + days{1};
      break;
    case 2: {
      const unsigned isoDay = weekday{today}.iso_encoding();  // Monday 1 .. Sunday 7
      // Goes back to this week's Monday, then on to the next. Wednesday (3) gives -2 + 7, five
      // days ahead; Sunday (7) gives one day; Monday gives a full seven.
      end = today - days{isoDay - 1} + days{7};
      break;
    }
    case 3: {
      const year_month_day ymd{today};
      // The month is added to its first day, because adding it to a date such as 31 January would
      // give the invalid 31 February. December rolls over into January of the next year.
      end = sys_days{year_month_day{ymd.year() / ymd.month() / 1} + months{1}};
      break;
    }
    default:
      return 0;
  }
  return duration_cast<seconds>(end.time_since_epoch()).count();
}

std::string GameService::NewOrderId() {
  std::uint64_t bits;
  {
    // The engine changes its state on every draw and is not thread-safe, so requests on different
    // threads must take turns. Formatting needs no lock.
    std::lock_guard lock(m_randomMutex);
    bits = m_random();
  }
  // Sixteen hex digits plus the terminating zero. The padding keeps the width fixed: 255 becomes
  // 00000000000000ff.
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(bits));
  return "SW" + std::to_string(m_clock()) + suffix;
}

// Stores all fields except Sign as one JSON event. Callers check their fields first, so a refused
// report leaves no event. Apart from LevelStart they ignore the empty answer and build their own.
ResultInfo GameService::RecordReport(std::string_view name, const RequestFields& f) {
  m_store.RecordEvent(f.TextOr("UserId", ""), name,
                      FieldsJson(f.All()).dump(-1, ' ', false, json::error_handler_t::replace),
                      NowSeconds());
  return ResultInfo::Ok(json::object());
}

ResultInfo GameService::AppStart(const RequestFields& f) {
  RecordReport("AppStart", f);
  return ResultInfo::Ok({{"ServerTime", NowSeconds()}});
}

ResultInfo GameService::Version(const RequestFields& f) {
  // Read only for its check; the answer does not depend on the value.
  f.Int("ResVersion");
  return ResultInfo::Ok(m_config.VersionCheckData());
}

ResultInfo GameService::Register(const RequestFields& f) {
  const ServiceStore::Identity who = IdentityOf(f);
  const bool autoLogin = f.BoolOr("IsAutoLogin", false);
  const std::int64_t userType = f.IntOr("UserType", 0);
  auto [user, created] = m_store.Register(who, userType, NowSeconds());
  // Passes false since Register has just found or created the user, which is also why the result
  // is dereferenced untested. The login's user replaces the registered one so that the answer
  // shows the state after login; created keeps its value.
  if (autoLogin) user = m_store.Login(who, false, NowSeconds())->first;
  json data = UserJson(user);
  data["IsNew"] = created;
  // A repeated registration is still a success and carries the user's data; only the code and the
  // message differ.
  if (!created) return ResultInfo::Ok(data, ResultInfo::kAlreadyDone, "already registered");
  return ResultInfo::Ok(data);
}

ResultInfo GameService::UserLogin(const RequestFields& f) {
  const ServiceStore::Identity who = IdentityOf(f);
  const bool autoRegister = f.BoolOr("IsAutoRegist", false);
  auto result = m_store.Login(who, autoRegister, NowSeconds());
  // Without IsAutoRegist an unknown user ends here; otherwise IsNew tells whether this login
  // created the user.
  if (!result) return ResultInfo::Fail(ResultInfo::kNotFound, "user not registered");
  json data = UserJson(result->first);
  data["IsNew"] = result->second;
  return ResultInfo::Ok(data);
}

ResultInfo GameService::OffLine(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  // Checked before anything is written, and never negative, so a report cannot lower the user's
  // total stay.
  const std::int64_t stay = f.IntIn("StaySecond", 0, INT32_MAX);
  RecordReport("OffLine", f);
  m_store.AddStay(userId, stay);
  return ResultInfo::Ok(json::object());
}

ResultInfo GameService::Heart(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  // Read only for its check; the value is kept in the recorded event.
  f.Int("IntervalSeond");
  RecordReport("Heart", f);
  m_store.RecordHeart(userId, NowSeconds());
  return ResultInfo::Ok(json::object());
}

ResultInfo GameService::GetUserData(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::vector<std::string> keys = SplitKeys(f.Text("Keys"));
  const auto user = m_store.FindUser(userId);
  // For an unknown user this is empty, so every key is then looked up as a block.
  const json attributes = user ? UserJson(*user) : json::object();
  // A key names a user attribute (RegisterTime, MaxLevel, ...) or else a stored block.
  json data = json::object();
  // Attributes win over blocks and keep their JSON type. A key that matches neither is left out of
  // the answer and is no error.
  for (const std::string& key : keys) {
    if (attributes.contains(key)) {
      data[key] = attributes[key];
    } else if (auto block = m_store.LoadBlock(userId, key)) {
      data[key] = block->value;
    }
  }
  return ResultInfo::Ok(data);
}

ResultInfo GameService::GetUserBlockData(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::string& key = f.NonEmpty("Key");
  const auto block = m_store.LoadBlock(userId, key);
  // A block that was never saved is no failure. Exists tells it apart from one saved with an empty
  // value.
  return ResultInfo::Ok({{"Key", key},
                         {"Value", block ? block->value : ""},
                         {"UpdateTime", block ? block->updateTime : 0},
                         {"Exists", block.has_value()}});
}

ResultInfo GameService::SaveUserBlockData(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::string& key = f.NonEmpty("Key");
  const std::string& value = f.Text("Value");
  if (key.size() > kMaxBlockKeyLength)
    return ResultInfo::Fail(ResultInfo::kBadField, "field Key is longer than 128 bytes");
  // The save record travels as Base64 text; anything else would be unreadable later.
  if (key == kSaveBlockKey && !IsBase64(value))
    return ResultInfo::Fail(ResultInfo::kBadField, "field Value of block UserInfo is not Base64");
  // Read once so that the stored time and the answered UpdateTime are the same. Size counts the
  // bytes of the text as sent, so for Base64 it is the encoded length.
  const std::int64_t now = NowSeconds();
  m_store.SaveBlock(userId, key, value, now);
  return ResultInfo::Ok(
      {{"Key", key}, {"Size", static_cast<std::int64_t>(value.size())}, {"UpdateTime", now}});
}

ResultInfo GameService::GetUserScore(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::int64_t type = f.Int("ScoreType");
  const auto score = m_store.LoadScore(userId, type, NowSeconds());
  return ResultInfo::Ok({{"ScoreType", type},
                         {"ScoreNum", score ? score->scoreNum : 0},
                         {"ValidTimeType", score ? score->validTimeType : 0},
                         {"ValidUntil", score ? score->validUntil : 0},
                         {"Exists", score.has_value()}});
}

ResultInfo GameService::SaveUserScore(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::int64_t type = f.Int("ScoreType");
  const std::int64_t num = f.Int("ScoreNum");
  const bool additional = f.Bool("IsAdditional");
  const std::int64_t validType = f.IntIn("ValidTimeType", 0, 3);
  // One reading serves both the end of the period and the save time, so a save around midnight
  // cannot mix two days.
  const std::int64_t now = NowSeconds();
  const auto score =
      m_store.SaveScore(userId, type, num, additional, validType, ValidUntil(validType, now), now);
  return ResultInfo::Ok({{"ScoreType", type},
                         {"ScoreNum", score.scoreNum},
                         {"ValidTimeType", score.validTimeType},
                         {"ValidUntil", score.validUntil}});
}

ResultInfo GameService::GetScoreRank(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::int64_t type = f.Int("ScoreType");
  const std::int64_t skip = f.IntIn("SkipNum", 0, INT32_MAX);
  // A larger TakeNum is cut down and not refused: 500 gives at most 100 entries, while 0 is
  // outside the accepted range.
  const std::int64_t take = std::min(f.IntIn("TakeNum", 1, INT32_MAX), kMaxRankTake);
  // The list, the rank and the user's own score all use this moment, so they agree on which scores
  // are still valid.
  const std::int64_t now = NowSeconds();
  json list = json::array();
  for (const auto& entry : m_store.Rank(type, skip, take, now))
    list.push_back({{"Rank", entry.rank}, {"UserId", entry.userId}, {"ScoreNum", entry.scoreNum}});
  const auto mine = m_store.LoadScore(userId, type, now);
  return ResultInfo::Ok({{"ScoreType", type},
                         {"List", list},
                         {"MyRank", m_store.RankOf(userId, type, now)},
                         {"MyScore", mine ? mine->scoreNum : 0}});
}

ResultInfo GameService::LevelStart(const RequestFields& f) {
  // These reads only check the fields; the values reach the store inside the recorded event.
  f.Int("Level");
  f.IntOr("PlayIntArgs", 0);
  f.IntOr("PlayIntArgs2", 0);
  return RecordReport("LevelStart", f);
}

ResultInfo GameService::LevelResult(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::int64_t level = f.Int("PlayLevel");
  const std::int64_t result = f.IntIn("PlayResult", 1, 3);  // 1 won, 2 lost, 3 left
  f.Int("PlaySecond");
  f.IntOr("EventId", 0);
  f.IntOr("PlayIntArgs", 0);
  f.IntOr("PlayIntArgs2", 0);
  const bool checkMax = f.BoolOr("CheckMaxLevel", false);
  RecordReport("LevelResult", f);
  std::int64_t maxLevel = 0;
  // Only a win with CheckMaxLevel set may raise the maximum. Otherwise, for example for a lost
  // level, the stored maximum is answered unchanged, or 0 for an unknown user.
  if (checkMax && result == 1) {
    maxLevel = m_store.RaiseMaxLevel(userId, level);
  } else if (auto user = m_store.FindUser(userId)) {
    maxLevel = user->maxLevel;
  }
  return ResultInfo::Ok({{"MaxLevel", maxLevel}});
}

ResultInfo GameService::AddOrder(const RequestFields& f) {
  ServiceStore::Order order;
  order.userId = f.NonEmpty("UserId");
  order.productId = f.NonEmpty("ProductId");
  order.price = f.Decimal("Price");
  order.moneyName = f.Text("MoneyName");
  order.extend1 = f.TextOr("Extend1", "");
  order.extend2 = f.TextOr("Extend2", "");
  const auto givenId = f.Optional("OrderId");
  // An absent and an empty OrderId both get a generated id. An id that is already taken is refused
  // below and does not overwrite the order.
  order.orderId = givenId && !givenId->empty() ? *givenId : NewOrderId();
  order.createTime = order.updateTime = NowSeconds();
  if (!m_store.AddOrder(order))
    return ResultInfo::Fail(ResultInfo::kRefused, "order id " + order.orderId + " is taken");
  return ResultInfo::Ok(OrderJson(order));
}

ResultInfo GameService::UpdateOrder(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::string& orderId = f.NonEmpty("OrderId");
  ServiceStore::OrderUpdate update;
  update.payStatus = f.Int("PayStatus");
  update.orderStatus = f.Int("OrderStatus");
  // Absent optional fields stay empty optionals, so the store can tell "not sent" from "sent as
  // empty text".
  update.extend1 = f.Optional("Extend1");
  update.extend2 = f.Optional("Extend2");
  update.thirdOrderId = f.Optional("ThirdOrderId");
  if (!m_store.UpdateOrder(userId, orderId, update, NowSeconds()))
    return ResultInfo::Fail(ResultInfo::kNotFound, "order not found");
  // Reads the order back so that the answer also holds the fields the update does not carry.
  // Dereferencing relies on the successful update having found this order.
  return ResultInfo::Ok(OrderJson(*m_store.FindOrder(userId, orderId)));
}

ResultInfo GameService::GetOrderInfo(const RequestFields& f) {
  const auto order = m_store.FindOrder(f.NonEmpty("UserId"), f.NonEmpty("OrderId"));
  if (!order) return ResultInfo::Fail(ResultInfo::kNotFound, "order not found");
  return ResultInfo::Ok(OrderJson(*order));
}

ResultInfo GameService::GetTimestamp(const RequestFields& f) {
  const bool milliseconds = f.BoolOr("MS", false);
  // Uses the clock directly because NowSeconds drops the milliseconds: 1700000000123 is answered
  // whole with MS, else as 1700000000.
  const std::int64_t now = m_clock();
  return ResultInfo::Ok({{"Timestamp", milliseconds ? now : now / 1000}, {"MS", milliseconds}});
}

ResultInfo GameService::Feedback(const RequestFields& f) {
  ServiceStore::Feedback feedback;
  const std::string& userId = f.NonEmpty("UserId");
  feedback.dataType = f.Int("DataType");
  feedback.dataArgs = f.TextOr("DataArgs", "");
  feedback.dataText = f.TextOr("DataText", "");
  feedback.dataExtend = f.TextOr("DataExtend", "");
  feedback.deviceMode = f.TextOr("DeviceMode", "");
  const std::int64_t id = m_store.AddFeedback(userId, feedback, NowSeconds());
  return ResultInfo::Ok({{"FeedbackId", id}});
}

ResultInfo GameService::RedeemCode(const RequestFields& f) {
  const std::string& userId = f.NonEmpty("UserId");
  const std::string& code = f.NonEmpty("Code");
  const auto& codes = m_config.RedeemCodes();
  auto it = codes.find(code);
  // Unknown codes are turned away before Redeem, so only configured codes are ever recorded. The
  // reward is answered only once the store has accepted the redemption.
  if (it == codes.end()) return ResultInfo::Fail(ResultInfo::kNotFound, "unknown code");
  if (!m_store.Redeem(userId, code, NowSeconds()))
    return ResultInfo::Fail(ResultInfo::kRefused, "code already redeemed");
  return ResultInfo::Ok({{"Code", code}, {"Reward", it->second}});
}

}  // namespace service
