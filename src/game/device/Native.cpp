/*
 * Passes named calls with text arguments to the host activity and turns its answers into C++
 * values. Each host call first asks MainActivity for the host. The int and float forms are built
 * on the string form and parse its text. A vibration is sent only when the player's switch allows
 * it, and the interval forms must first get through a time gate that they share through
 * s_playTimeLast.
 */
#include "game/device/Native.h"

#include <charconv>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/device/DeviceInfo.h"
#include "game/device/SoundExtension.h"
#include "game/device/ZebUtility.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

const std::string kVibrate = "Vibrate";
const std::string kTrackerData = "trackerData";

template <typename T, typename Parse>
T ParseAnswer(const std::string& method, const std::string& answer, Parse parse) {
  // Only std::invalid_argument turns into zero; another exception type from the parser reaches the
  // caller.
  try {
    return parse(answer);
  } catch (const std::invalid_argument& e) {
    engine::Log::Warning("host method {} answered {}; 0 is used", method, e.what());
    return T{};
  }
}

// Whole milliseconds (truncated) of a shake given in seconds.
int ShakeMilliseconds(float seconds) {
  // 0.0625 s gives 62.5 and so 62.
  return static_cast<int>(static_cast<double>(seconds) * 1000.0);
}

}  // namespace

engine::HostActivity* Native::MainActivity(const std::string& method) {
  engine::HostActivity* host = GameEntry::Services().host;
  if (host == nullptr) engine::Log::Warning("host call {} dropped: the run has no host", method);
  return host;
}

void Native::CallAndroidFunction(const std::string& func_name, const Args& args) {
  if (engine::HostActivity* host = MainActivity(func_name)) host->Call(func_name, args);
}

template <>
bool Native::CallAndroidFunction<bool>(const std::string& func_name, const Args& args) {
  engine::HostActivity* host = MainActivity(func_name);
  return host != nullptr && host->CallBool(func_name, args);
}

template <>
std::string Native::CallAndroidFunction<std::string>(const std::string& func_name,
                                                     const Args& args) {
  engine::HostActivity* host = MainActivity(func_name);
  return host ? host->CallString(func_name, args) : std::string();
}

template <>
int Native::CallAndroidFunction<int>(const std::string& func_name, const Args& args) {
  // Without a host the string form returns an empty text, which is then parsed like an answer.
  return ParseAnswer<int>(func_name, CallAndroidFunction<std::string>(func_name, args),
                          [](const std::string& text) { return ZebUtility::ToInt(text); });
}

template <>
float Native::CallAndroidFunction<float>(const std::string& func_name, const Args& args) {
  return ParseAnswer<float>(func_name, CallAndroidFunction<std::string>(func_name, args),
                            [](const std::string& text) { return ZebUtility::ToFloat(text); });
}

void Native::Vibrate(int milliseconds) {
  const PlayerDataMgr* playerData = PlayerDataMgr::Instance();
  if (playerData == nullptr || !playerData->NormalDataMgr().IsEnableShake()) return;
  // One argument list, refilled: vibrations come many times a minute.
  static Args args(1);
  // Sixteen characters hold any 32-bit int, the longest being -2147483648 with eleven; to_chars
  // adds no terminator, so `end` marks the length.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, milliseconds).ptr;
  args[0].assign(digits, end);
  CallAndroidFunction(kVibrate, args);
}

bool Native::PassGate(float intervalSecond) {
  const float now = engine::Time::realtimeSinceStartup();
  // Only a passed request moves the time, so refused ones do not lengthen the wait: after a pass
  // at 10.0 with an interval of 0.5, a request at 10.3 is refused and one at 10.5 passes. With no
  // time recorded the request passes.
  if (s_playTimeLast && now - *s_playTimeLast < intervalSecond) return false;
  s_playTimeLast = now;
  return true;
}

void Native::Vibrate_interval(float intervalSecond, float shakeTimePer) {
  if (!PassGate(intervalSecond)) return;
  Vibrate(ShakeMilliseconds(shakeTimePer));
}

void Native::Vibrate_PlaySound_interval(int soundId, float intervalSecond, float shakeTimePer) {
  if (!PassGate(intervalSecond)) return;
  // PlaySound checks the sound switches itself, so the sound can play while Vibrate returns early
  // on its own switch.
  SoundExtension::PlaySound(soundId);
  Vibrate(ShakeMilliseconds(shakeTimePer));
}

std::string Native::GetPlatform() {
  return DeviceInfo::PlatformName();
}

void Native::TrackerData(const std::string& action, const std::string& param1,
                         const std::string& param2) {
  // Fire-and-forget: the host reports its own failures. One argument list, refilled in place:
  // most reports also go to the tracker.
  static Args args = [] {
    constexpr size_t kTextRoom = 64;  // tracker names and the usual error texts
    Args made(3);
    for (std::string& text : made) text.reserve(kTextRoom);
    return made;
  }();
  // Each assign overwrites the previous call's text and can reuse its storage; the list is shared,
  // so calls must not overlap.
  args[0].assign(action);
  args[1].assign(param1);
  args[2].assign(param2);
  CallAndroidFunction(kTrackerData, args);
}

}  // namespace game
