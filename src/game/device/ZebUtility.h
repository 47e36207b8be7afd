#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "engine/tween/Tween.h"

namespace game {

// Small device-side helpers: the wall clock, local date-times, MD5 and a global delayed call.
//
// The wall clock is the one place the game reads Unix time from; a run (or a test) may replace
// it with its own clock so that reports and stored times repeat.
class ZebUtility {
 public:
  using UnixMillisClock = std::function<int64_t()>;

  // Unix time in seconds (UTC), nearest integer, as an unsigned 32-bit value widened to int64.
  static int64_t GetCurrentTimeSeconds();
  // Unix time in milliseconds from the clock in use.
  static int64_t CurrentUnixMilliseconds();
  // Replaces the wall clock; an empty function restores the system clock.
  static void SetClock(UnixMillisClock clock);

  // Local date-time of a Unix timestamp given as decimal text. Texts longer than 10 characters
  // are cut to their first 10, so millisecond stamps read as seconds. Throws
  // std::invalid_argument naming the text when it is not a decimal number.
  static std::tm TimestampToDatetime(std::string_view text);
  // Local date-time of Unix seconds.
  static std::tm LocalDateTime(int64_t unixSeconds);
  // "yyyy-MM-dd HH:mm:ss".
  static std::string FormatDateTime(const std::tm& dateTime);
  // The local time now as "yyyy-MM-dd HH:mm:ss".
  static std::string LocalNowText();

  // MD5 of the text's bytes as 32 lowercase hexadecimal characters.
  static std::string Md5(std::string_view text);

  // Calls `action` after `time` seconds (of real time when `isIndependentUpdate`); returns the
  // tween that waits, so the caller may kill it.
  static engine::Tween DelayAction_ByTweenerGlobe(float time, std::function<void()> action,
                                                  bool isIndependentUpdate);
};

}  // namespace game
