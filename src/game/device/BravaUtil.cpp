/*
 * Stateless helpers that parse vectors, format durations, read the current time and compare local
 * dates. The current-time functions start from ZebUtility's millisecond clock, and the date
 * functions go through its LocalDateTime, so their results depend on the local time zone.
 */
#include "game/device/BravaUtil.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Format.h"
#include "engine/net/HttpClient.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// At least two digits after the sign, as a "D2" number format writes them.
std::string TwoDigits(int value) {
  // Widened before abs because the magnitude of the smallest int does not fit in an int.
  const std::string digits = std::to_string(std::abs(static_cast<int64_t>(value)));
  return (value < 0 ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
}

}  // namespace

engine::Vector3 BravaUtil::StringToVector3(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // For "(1,2,3)" the opening bracket ends an empty piece, which is dropped; "1", "2" and "3"
  // follow. Spaces are not separators and stay in their piece.
  while (start <= text.size()) {
    const size_t at = text.find_first_of(",()", start);
    const size_t end = at == std::string_view::npos ? text.size() : at;
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (pieces.size() != 3) return engine::Vector3(0.0f);
  return engine::Vector3(ZebUtility::ToFloat(pieces[0]), ZebUtility::ToFloat(pieces[1]),
                         ZebUtility::ToFloat(pieces[2]));
}

bool BravaUtil::HasNetwork() {
  const engine::HttpClient* web = GameEntry::Services().webRequest;
  return web != nullptr && web->IsReachable();
}

// Both 1500 ms and 2500 ms give 2, so the result can be up to half a second ahead of the
// millisecond clock.
int64_t BravaUtil::GetCurrentTimeSeconds() {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int64_t>(
      std::nearbyint(static_cast<double>(ZebUtility::CurrentUnixMilliseconds()) / 1000.0));
}

int64_t BravaUtil::GetCurrentTimeMillions() {
  return ZebUtility::CurrentUnixMilliseconds();
}

int64_t BravaUtil::GetCurrentTimeSecondsIgnoreTimeZone() {
  const int64_t utc = GetCurrentTimeSeconds();
  // The offset is the one in force at `utc`, daylight saving included. The sum is no longer a Unix
  // time: ConverIntDataTime would add the offset again.
  return utc + ZebUtility::LocalDateTime(utc).tm_gmtoff;
}

std::string BravaUtil::ConvertTime(int seconds) {
  return engine::Format("{0}:{1}", TwoDigits(seconds / 60), TwoDigits(seconds % 60));
}

std::string BravaUtil::ConvertTimeHMS(int seconds) {
  // For 3725, the remainder after whole hours is 125, which gives 2 minutes; the seconds are 3725
  // % 60 = 5.
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60) + ":" +
         TwoDigits(seconds % 60);
}

std::tm BravaUtil::ConverIntDataTime(int64_t seconds) {
  return ZebUtility::LocalDateTime(seconds);
}

bool BravaUtil::SameDay(const std::tm& dateA, const std::tm& dateB) {
  return dateA.tm_year == dateB.tm_year && dateA.tm_mon == dateB.tm_mon &&
         dateA.tm_mday == dateB.tm_mday;
}

bool BravaUtil::SameDay(int64_t a, int64_t b) {
  return SameDay(ConverIntDataTime(a), ConverIntDataTime(b));
}

}  // namespace game
