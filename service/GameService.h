#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "service/FormFields.h"
#include "service/ResultInfo.h"
#include "service/ServiceConfig.h"
#include "service/ServiceStore.h"

namespace service {

class RequestFields;

// The game service's operations, by request name ("api/Login/Version", ...). Fields arrive
// already checked against their signature; each operation reads its fields, works on the
// store and answers the envelope.
class GameService {
 public:
  // Unix time in milliseconds.
  using Clock = std::function<std::int64_t()>;

  // The client's application id: its first user id is this, "_" and the device's UID.
  static constexpr std::string_view kAppId = "3305plimoQuinx";
  static constexpr std::string_view kSaveBlockKey = "UserInfo";
  static constexpr size_t kMaxBlockKeyLength = 128;
  static constexpr std::int64_t kMaxRankTake = 100;

  GameService(const ServiceConfig& config, ServiceStore& store, Clock clock = SystemClock);

  static std::int64_t SystemClock();
  static bool IsKnownRequest(std::string_view name);
  static std::vector<std::string_view> RequestNames();
  // Standard Base64 with padding ("" is valid: an empty record).
  static bool IsBase64(std::string_view text);
  // End of the period a score of `validTimeType` is valid for (Unix seconds; 0 = no end):
  // 0 for ever, 1 the current UTC day, 2 the current week (weeks start on Monday), 3 the
  // current month.
  static std::int64_t ValidUntil(std::int64_t validTimeType, std::int64_t nowSeconds);

  // Unknown names answer kUnknownRequest with HTTP 404; a UserId the request's UID cannot send
  // answers kWrongUser.
  ResultInfo Handle(std::string_view name, const FormFields& fields);

  // The user ids a client sends for a device without asking the service: its first one
  // (kAppId + "_" + UID) and the bare UID its login after start-up sets.
  static bool IsOwnUserId(std::string_view uid, std::string_view userId);
  // Register and login set the client's UserId to the one they carry.
  static bool SetsUserId(std::string_view name);

 private:
  using Operation = ResultInfo (GameService::*)(const RequestFields&);
  static const std::map<std::string_view, Operation>& Operations();

  std::int64_t NowSeconds() const { return m_clock() / 1000; }
  // Nothing when the request's UserId is one its UID can send; else the refusal.
  std::optional<ResultInfo> CheckUserId(std::string_view name, const FormFields& fields);
  ResultInfo RecordReport(std::string_view name, const RequestFields& f);
  std::string NewOrderId();

  ResultInfo AppStart(const RequestFields& f);
  ResultInfo Version(const RequestFields& f);
  ResultInfo Register(const RequestFields& f);
  ResultInfo UserLogin(const RequestFields& f);
  ResultInfo OffLine(const RequestFields& f);
  ResultInfo Heart(const RequestFields& f);
  ResultInfo GetUserData(const RequestFields& f);
  ResultInfo GetUserBlockData(const RequestFields& f);
  ResultInfo SaveUserBlockData(const RequestFields& f);
  ResultInfo GetUserScore(const RequestFields& f);
  ResultInfo SaveUserScore(const RequestFields& f);
  ResultInfo GetScoreRank(const RequestFields& f);
  ResultInfo LevelStart(const RequestFields& f);
  ResultInfo LevelResult(const RequestFields& f);
  ResultInfo AddOrder(const RequestFields& f);
  ResultInfo UpdateOrder(const RequestFields& f);
  ResultInfo GetOrderInfo(const RequestFields& f);
  ResultInfo GetTimestamp(const RequestFields& f);
  ResultInfo Feedback(const RequestFields& f);
  ResultInfo RedeemCode(const RequestFields& f);

  const ServiceConfig& m_config;
  ServiceStore& m_store;
  Clock m_clock;
  std::mutex m_randomMutex;
  std::mt19937_64 m_random;
};

}  // namespace service
