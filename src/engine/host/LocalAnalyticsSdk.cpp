/*
 * Turns analytics calls into JSON lines held in memory until Flush() appends them to the file in
 * one go. Track and the two profile calls all go through Enqueue(), which reads the clock and the
 * ids at that moment, so a later Identify or Login does not change lines already pending.
 * m_pending and m_pendingCount change together: one newline-ended line per count, both cleared
 * only after a successful append. There is no locking here, so calls from several threads need it
 * outside.
 */
#include "engine/host/LocalAnalyticsSdk.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/host/JsonLineWriter.h"

namespace engine {

namespace {

int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Room for the lines of a few frames' events before the first flush.
constexpr size_t kPendingRoom = 8 * 1024;

}  // namespace

LocalAnalyticsSdk::LocalAnalyticsSdk(const std::filesystem::path& dataDir)
    : m_clock(WallClockMs), m_file(dataDir / "analytics.jsonl") {
  m_pending.reserve(kPendingRoom);
}

void LocalAnalyticsSdk::SetClock(Clock clock) {
  // m_clock is thus never left empty, which Enqueue relies on: calling an empty std::function
  // throws.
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
  // Only events get super properties; the profile calls pass null for them and for the event name,
  // which leaves the "event" key out.
  Enqueue("track", &eventName, properties, &m_superProperties);
}

void LocalAnalyticsSdk::ProfileSet(const AnalyticsProperties& properties) {
  Enqueue("profile_set", nullptr, properties, nullptr);
}

void LocalAnalyticsSdk::ProfileSetOnce(const AnalyticsProperties& properties) {
  Enqueue("profile_set_once", nullptr, properties, nullptr);
}

std::optional<AnalyticsProperties> LocalAnalyticsSdk::GetSuperProperties() const {
  if (m_superProperties.empty()) return std::nullopt;
  return m_superProperties;
}

void LocalAnalyticsSdk::RegisterSuperProperties(const AnalyticsProperties& properties) {
  m_superProperties.Merge(properties);
}

// Written straight into the pending text, which keeps its room between flushes.
void LocalAnalyticsSdk::Enqueue(const char* type, const std::string* eventName,
                                const AnalyticsProperties& properties,
                                const AnalyticsProperties* superProperties) {
  // A fresh writer starts at depth 0, so it puts no comma between this line and the ones already
  // pending.
  JsonLineWriter line(m_pending);
  line.BeginObject();
  line.Key("time");
  line.Int(m_clock());
  line.Key("distinct_id");
  line.String(m_distinctId);
  if (m_loginId) {
    line.Key("login_id");
    line.String(*m_loginId);
  }
  line.Key("type");
  line.String(type);
  if (eventName != nullptr) {
    line.Key("event");
    line.String(*eventName);
  }
  line.Key("properties");
  line.BeginObject();
  line.Properties(properties);
  // The super properties follow the event's own, which win on a clash.
  if (superProperties != nullptr) {
    for (const auto& [key, value] : *superProperties) {
      // Skipping the key here keeps it from appearing twice in the object: with level=2 on the
      // event and level=1 registered, only level=2 is written.
      if (properties.Contains(key)) continue;
      line.Key(key);
      line.Value(value);
    }
  }
  line.EndObject();
  line.EndObject();
  m_pending += '\n';
  ++m_pendingCount;
}

void LocalAnalyticsSdk::Flush() {
  // With nothing pending the file is not touched.
  if (m_pendingCount == 0) return;
  // On failure text and count stay as they are, and newer lines are added behind them.
  if (m_file.AppendLines(m_pending)) {
    m_pending.clear();
    m_pendingCount = 0;
  }
}

}  // namespace engine
