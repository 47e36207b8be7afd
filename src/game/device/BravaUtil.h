#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace game {

// Time, text and list helpers used by forms and scripts. Unix time comes from ZebUtility's
// clock, so a run (or a test) that replaces that clock sees the same time here.
class BravaUtil {
 public:
  // Split at ",", "(" and ")", dropping empty pieces: exactly three pieces give the vector of
  // the three numbers, anything else the zero vector. A piece that is not a number throws
  // std::invalid_argument naming it.
  static engine::Vector3 StringToVector3(std::string_view text);

  // True when the device reports any network reachability (false without a web client).
  static bool HasNetwork();

  // Unix time in whole seconds, nearest integer, halves to even.
  static int64_t GetCurrentTimeSeconds();
  // Unix time in milliseconds.
  static int64_t GetCurrentTimeMillions();
  // Unix time in seconds with the local offset from UTC added (the local wall clock read as if
  // it were UTC).
  static int64_t GetCurrentTimeSecondsIgnoreTimeZone();

  // "mm:ss": whole minutes and remaining seconds, each at least two digits (3725 gives 62:05).
  static std::string ConvertTime(int seconds);
  // "hh:mm:ss", each at least two digits (3725 gives 01:02:05).
  static std::string ConvertTimeHMS(int seconds);

  // Local date-time of the Unix epoch plus `seconds`.
  static std::tm ConverIntDataTime(int64_t seconds);
  // Same year, month and day.
  static bool SameDay(const std::tm& dateA, const std::tm& dateB);
  // Both Unix times as local dates, compared as above.
  static bool SameDay(int64_t a, int64_t b);

  // True for an absent or empty list.
  template <typename T>
  static bool IsListEmpty(const std::vector<T>* list) {
    return list == nullptr || list->empty();
  }
};

}  // namespace game
