// The device utilities, the native bridge, the sound and resource extensions for scripts
// (statics).
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/EngineServices.h"
#include "engine/framework/ResourceManager.h"
#include "engine/script/LuaClass.h"
#include "engine/tween/Tween.h"
#include "game/device/Native.h"
#include "game/device/ResourceExtension.h"
#include "game/device/SoundExtension.h"
#include "game/device/ZebUtility.h"
#include "game/lua/GameLuaBindingsParts.h"
#include "game/procedure/GameEntry.h"

namespace game::luabind {

namespace {

using engine::LuaClass;

// Binds the utility's static functions. The lambdas fill in what scripts may leave out: false for
// the two flags, and -1 for the resource version in ToVersionName. IsCollide_ByBounds goes through
// a lambda that fixes its parameters as two game objects.
void RegisterUtility(engine::LuaBinding& binding) {
  using U = ZebUtility;
  LuaClass<U>(binding, "ZebUtility")
      .Static("GetCurrentTimeSeconds", &U::GetCurrentTimeSeconds)
      // The date and time as a script reads it: "yyyy-MM-dd HH:mm:ss", local time.
      .Static("TimestampToDatetime",
              [](std::string_view text) { return U::FormatDateTime(U::TimestampToDatetime(text)); })
      .Static("Md5", &U::Md5)
      .Static("DelayAction_ByTweenerGlobe",
              [](float time, std::function<void()> action, std::optional<bool> independent) {
                // The action runs after the delay, so a missing one is refused now, while the
                // script that made the mistake is still on the call stack; calling an empty
                // std::function later would throw far from the cause.
                if (!action) throw std::invalid_argument("an action is required");
                return U::DelayAction_ByTweenerGlobe(time, std::move(action),
                                                     independent.value_or(false));
              })
      .Static("DestroyAllChildren",
              [](engine::Transform* t, std::optional<bool> includeSelf) {
                // Unless the script asks for it, the transform itself is left out and just its
                // children are destroyed.
                U::DestroyAllChildren(t, includeSelf.value_or(false));
              })
      .Static("ClearChild", &U::ClearChild)
      .Static(
          "IsCollide_ByBounds",
          [](engine::GameObject* a, engine::GameObject* b) { return U::IsCollide_ByBounds(a, b); })
      .Static("IsCollide_ByPosBounds", &U::IsCollide_ByPosBounds)
      .Static("String2IntArr", &U::String2IntArr)
      .Static("String2IntList", &U::String2IntList)
      .Static("String2FloatList", &U::String2FloatList)
      .Static("IntList2String", &U::IntList2String)
      .Static("IntArr2String",
              [](std::vector<int> list, std::string_view separator) {
                return U::IntArr2String(list, separator);
              })
      .Static(
          "ToVersionName",
          [](int app, std::optional<int> res) { return U::ToVersionName(app, res.value_or(-1)); })
      .Static("ToVersionCode", &U::ToVersionCode)
      .Static("GetRandomIndex",
              [](std::vector<int> weights) { return U::GetRandomIndex(weights); });
}

void RegisterNative(engine::LuaBinding& binding) {
  LuaClass<Native>(binding, "Native")
      .Static("CallAndroidFunction",
              [](const std::string& name, std::optional<std::vector<std::string>> args) {
                // The script's optional array is moved item by item into the list type the bridge
                // takes. A missing array gives an empty list, so the function is still called,
                // without arguments.
                Native::Args list;
                if (args)
                  for (std::string& a : *args) list.push_back(std::move(a));
                Native::CallAndroidFunction(name, list);
              })
      .Static("Vibrate", &Native::Vibrate)
      .Static("Vibrate_interval", &Native::Vibrate_interval)
      .Static("Vibrate_PlaySound_interval", &Native::Vibrate_PlaySound_interval)
      .Static("GetPlatform", &Native::GetPlatform)
      .Static("TrackerData", &Native::TrackerData);
}

void RegisterSound(engine::LuaBinding& binding) {
  using S = SoundExtension;
  // PlaySound is offered with the sound id alone. The group names are turned into std::string for
  // the script, and playingMusicId is asked for on access, so it follows the music as it changes.
  LuaClass<S>(binding, "SoundExtension")
      .Static("PlaySound", [](int soundId) { return S::PlaySound(soundId); })
      .Static("StopMusic", &S::StopMusic)
      .Static("MuteMusic", &S::MuteMusic)
      .Static("MuteSound", &S::MuteSound)
      .Static("Mute", &S::Mute)
      .Static("IsMuted", &S::IsMuted)
      .Static("GetVolume", &S::GetVolume)
      .Static("SetVolume", &S::SetVolume)
      .StaticReadOnly("playingMusicId", [] { return S::playingMusicId(); })
      .StaticReadOnly("GroupMusic", [] { return std::string(S::GroupMusic); })
      .StaticReadOnly("GroupSound", [] { return std::string(S::GroupSound); });
}

void RegisterResource(engine::LuaBinding& binding) {
  // ResourceExtension.LoadText(path, function(name, text, duration) end [, function(name, error)
  // end]) on the game's resource manager; the text arrives on a later frame.
  LuaClass<ResourceExtension>(binding, "ResourceExtension")
      .Static("LoadText",
              [](const std::string& path, engine::LuaFunction loaded,
                 engine::LuaFunction failed) -> int64_t {
                // The services are looked up on each call and not at registration, so scripts can
                // be bound before the resource manager exists. Calling LoadText before then
                // throws.
                engine::ResourceManager* resource = GameEntry::Services().resource;
                if (resource == nullptr)
                  throw std::runtime_error("the game has no resource manager");
                // Without a function to receive it the text would be lost, so loaded is required,
                // while failed may be omitted.
                if (!loaded) throw std::invalid_argument("a function to take the text is required");
                // Stays empty when the script gives no failure function, which leaves it to
                // LoadText to treat the handler as absent.
                ResourceExtension::LoadFailed onFailed;
                if (failed)
                  onFailed = [failed](const std::string& name, const std::string& error) {
                    // Captured by value, since this runs after the binding call has returned and
                    // its parameters are gone.
                    failed(name, error);
                  };
                // What LoadText returns is widened to int64_t, the type the lambda declares, and
                // reaches the script as an integer.
                return static_cast<int64_t>(ResourceExtension::LoadText(
                    *resource, path,
                    [loaded](const std::string& name, const std::string& text, float duration) {
                      // Like the failure handler, this holds its own copy of the script function
                      // until the text arrives, then passes on the three values in the order the
                      // script expects.
                      loaded(name, text, duration);
                    },
                    std::move(onFailed)));
              });
}

}  // namespace

// The four helpers add separate classes and share no state, so a new device class can get a helper
// of its own and one more call here.
void RegisterDevice(engine::LuaBinding& binding) {
  RegisterUtility(binding);
  RegisterNative(binding);
  RegisterSound(binding);
  RegisterResource(binding);
}

}  // namespace game::luabind
