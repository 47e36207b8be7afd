#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/host/AnalyticsSdk.h"
#include "engine/host/JsonLinesFile.h"

namespace engine {

// Analytics kept on the device: Flush() appends every pending record as one JSON line to
// analytics.jsonl in the data directory:
//   {"time":<unix ms>,"distinct_id":"..","login_id":"..","type":"track","event":"AppStart",
//    "properties":{..}}
//   {"time":..,"distinct_id":"..","type":"profile_set"|"profile_set_once","properties":{..}}
// "login_id" appears once Login() was called. Time and ids are taken when the record is made;
// an event carries the super properties registered at Track time, its own properties winning on
// a clash. A failed write is logged and its lines stay pending for the next Flush.
class LocalAnalyticsSdk : public AnalyticsSdk {
 public:
  using Clock = std::function<int64_t()>;  // unix milliseconds

  explicit LocalAnalyticsSdk(const std::filesystem::path& dataDir);

  void Identify(const std::string& distinctId) override;
  void Login(const std::string& loginId) override;
  void Track(const std::string& eventName, const AnalyticsProperties& properties) override;
  void ProfileSet(const AnalyticsProperties& properties) override;
  void ProfileSetOnce(const AnalyticsProperties& properties) override;
  std::optional<AnalyticsProperties> GetSuperProperties() const override;
  bool HasSuperProperties() const override { return !m_superProperties.empty(); }
  void RegisterSuperProperties(const AnalyticsProperties& properties) override;
  void Flush() override;

  // Replaces the wall clock (tests); an empty function restores it.
  void SetClock(Clock clock);

  const std::string& DistinctId() const { return m_distinctId; }
  const std::optional<std::string>& LoginId() const { return m_loginId; }
  size_t PendingCount() const { return m_pendingCount; }
  const std::filesystem::path& FilePath() const { return m_file.path(); }

 private:
  // One line of `properties`, then those of `superProperties` (when given) that it lacks.
  void Enqueue(const char* type, const std::string* eventName,
               const AnalyticsProperties& properties, const AnalyticsProperties* superProperties);

  Clock m_clock;
  std::string m_distinctId;
  std::optional<std::string> m_loginId;
  AnalyticsProperties m_superProperties;
  // The pending lines, each ending in a newline.
  std::string m_pending;
  size_t m_pendingCount = 0;
  JsonLinesFile m_file;
};

}  // namespace engine
