#include "engine/host/LocalAnalyticsSdk.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {

int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
  struct Converter {
    nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
    nlohmann::ordered_json operator()(int32_t v) const { return v; }
    nlohmann::ordered_json operator()(int64_t v) const { return v; }
    nlohmann::ordered_json operator()(bool v) const { return v; }
    nlohmann::ordered_json operator()(double v) const { return v; }  // NaN, inf: null
    nlohmann::ordered_json operator()(const std::string& v) const { return v; }
  };
  return std::visit(Converter{}, value.value());
}

nlohmann::ordered_json ToJson(const AnalyticsProperties& properties) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : properties) object[key] = ToJson(value);
  return object;
}

}  // namespace

LocalAnalyticsSdk::LocalAnalyticsSdk(const std::filesystem::path& dataDir)
    : m_clock(WallClockMs), m_file(dataDir / "analytics.jsonl") {}

void LocalAnalyticsSdk::SetClock(Clock clock) {
  m_clock = clock ? std::move(clock) : Clock(WallClockMs);
}

void LocalAnalyticsSdk::Identify(const std::string& distinctId) {
  if (distinctId.empty()) {
    Log::EngineWarning("analytics: Identify with an empty id ignored");
    return;
  }
  m_distinctId = distinctId;
}

void LocalAnalyticsSdk::Login(const std::string& loginId) {
  if (loginId.empty()) {
    Log::EngineWarning("analytics: Login with an empty id ignored");
    return;
  }
  m_loginId = loginId;
}

void LocalAnalyticsSdk::Track(const std::string& eventName, const AnalyticsProperties& properties) {
  if (eventName.empty()) {
    Log::EngineError("analytics: Track without an event name ignored");
    return;
  }
  AnalyticsProperties merged = properties;
  for (const auto& [key, value] : m_superProperties) {
    if (!merged.Contains(key)) merged.Set(key, value);
  }
  Enqueue("track", &eventName, merged);
}

void LocalAnalyticsSdk::ProfileSet(const AnalyticsProperties& properties) {
  Enqueue("profile_set", nullptr, properties);
}

void LocalAnalyticsSdk::ProfileSetOnce(const AnalyticsProperties& properties) {
  Enqueue("profile_set_once", nullptr, properties);
}

std::optional<AnalyticsProperties> LocalAnalyticsSdk::GetSuperProperties() const {
  if (m_superProperties.empty()) return std::nullopt;
  return m_superProperties;
}

void LocalAnalyticsSdk::RegisterSuperProperties(const AnalyticsProperties& properties) {
  m_superProperties.Merge(properties);
}

void LocalAnalyticsSdk::Enqueue(const char* type, const std::string* eventName,
                                const AnalyticsProperties& properties) {
  nlohmann::ordered_json line;
  line["time"] = m_clock();
  line["distinct_id"] = m_distinctId;
  if (m_loginId) line["login_id"] = *m_loginId;
  line["type"] = type;
  if (eventName != nullptr) line["event"] = *eventName;
  line["properties"] = ToJson(properties);
  // Broken UTF-8 in a text becomes U+FFFD rather than an exception.
  m_pending.push_back(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LocalAnalyticsSdk::Flush() {
  if (m_pending.empty()) return;
  if (m_file.Append(m_pending)) m_pending.clear();
}

}  // namespace engine
