#pragma once

#include <optional>
#include <string>

#include "engine/host/HostActivity.h"

namespace game {

// Calls into the app's host activity (on a phone, the Android activity; on a desktop, the
// engine's desktop host), reached through GameEntry::Host(): named methods with text arguments,
// vibration and tracker events. Without a host every call is logged and dropped.
//
// Vibration requests of the rate-limited kind share one gate on real time since start-up: a
// request less than `intervalSecond` after the last one that passed does nothing. The gate
// counts a passed request even while vibration is switched off, so the sounds that go with
// vibrations are rate-limited too.
class Native {
 public:
  using Args = engine::HostActivity::Args;

  // The host's method `func_name` with the arguments (fire-and-forget).
  static void CallAndroidFunction(const std::string& func_name, const Args& args = {});
  // The same, returning the method's answer as R: bool, std::string, int or float (a number
  // answer that does not parse is logged and gives 0).
  template <typename R>
  static R CallAndroidFunction(const std::string& func_name, const Args& args = {});

  // "Vibrate" with the milliseconds, when the save record is loaded and the player's vibration
  // switch (IsEnableShake) is on.
  static void Vibrate(int milliseconds);
  // Through the gate: vibrates for shakeTimePer seconds (as whole milliseconds).
  static void Vibrate_interval(float intervalSecond, float shakeTimePer);
  // Through the same gate: plays the sound-table row `soundId`, then vibrates.
  static void Vibrate_PlaySound_interval(int soundId, float intervalSecond, float shakeTimePer);

  // The name of the platform the game runs on ("Linux" on the desktop).
  static std::string GetPlatform();

  // "trackerData" with three texts (action, first and second parameter).
  static void TrackerData(const std::string& action, const std::string& param1,
                          const std::string& param2);

  // Real time since start-up of the last request that passed the gate; none before the first.
  static std::optional<float> playTime_Last() { return s_playTimeLast; }
  // Opens the gate again (a new run, a test).
  static void ResetVibrationGate() { s_playTimeLast.reset(); }

 private:
  // The host, or null (logged) when the run has none.
  static engine::HostActivity* MainActivity(const std::string& method);
  // Whether a rate-limited request may go now; records it when it may.
  static bool PassGate(float intervalSecond);

  static inline std::optional<float> s_playTimeLast;
};

template <>
bool Native::CallAndroidFunction<bool>(const std::string& func_name, const Args& args);
template <>
std::string Native::CallAndroidFunction<std::string>(const std::string& func_name,
                                                     const Args& args);
template <>
int Native::CallAndroidFunction<int>(const std::string& func_name, const Args& args);
template <>
float Native::CallAndroidFunction<float>(const std::string& func_name, const Args& args);

}  // namespace game
