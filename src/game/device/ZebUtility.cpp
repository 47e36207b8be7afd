#include "game/device/ZebUtility.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/core/Format.h"
#include "engine/tween/TweenManager.h"
#include "game/device/Md5Digest.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

int64_t SystemUnixMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ZebUtility::UnixMillisClock& ClockInUse() {
  static ZebUtility::UnixMillisClock clock = SystemUnixMilliseconds;
  return clock;
}

}  // namespace

int64_t ZebUtility::CurrentUnixMilliseconds() {
  return ClockInUse()();
}

void ZebUtility::SetClock(UnixMillisClock clock) {
  ClockInUse() = clock ? std::move(clock) : UnixMillisClock(SystemUnixMilliseconds);
}

int64_t ZebUtility::GetCurrentTimeSeconds() {
  const double seconds = std::nearbyint(static_cast<double>(CurrentUnixMilliseconds()) / 1000.0);
  return static_cast<int64_t>(static_cast<uint32_t>(static_cast<int64_t>(seconds)));
}

std::tm ZebUtility::TimestampToDatetime(std::string_view text) {
  const std::string_view digits = text.substr(0, 10);
  int64_t seconds = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, seconds);
  if (digits.empty() || ec != std::errc() || ptr != end) {
    throw std::invalid_argument(
        engine::Format("TimestampToDatetime: \"{0}\" is not a Unix timestamp", text));
  }
  return LocalDateTime(seconds);
}

std::tm ZebUtility::LocalDateTime(int64_t unixSeconds) {
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

std::string ZebUtility::FormatDateTime(const std::tm& dateTime) {
  std::array<char, 32> text{};
  const size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &dateTime);
  return std::string(text.data(), length);
}

std::string ZebUtility::LocalNowText() {
  const int64_t millis = CurrentUnixMilliseconds();
  const int64_t seconds = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
  return FormatDateTime(LocalDateTime(seconds));
}

std::string ZebUtility::Md5(std::string_view text) {
  Md5Digest digest;
  digest.Update(text);
  return digest.HexDigest();
}

engine::Tween ZebUtility::DelayAction_ByTweenerGlobe(float time, std::function<void()> action,
                                                     bool isIndependentUpdate) {
  return GameEntry::Tween().DelayedCall(time, std::move(action), isIndependentUpdate);
}

}  // namespace game
