/*
 * Runs the first start-up step: device settings in OnInit, then language, splash and version check
 * in OnEnter. OnUpdate moves on to table loading as soon as isWait_CheckVersion is cleared or
 * waitTime runs out, whichever comes first. OnCheckVersion clears that flag on each of its paths,
 * so a bad answer does not hold up the start. The answer feeds the Globe intervals and the
 * key-value store, from which ChooseLanguage reads the stored test group on a later launch.
 */
#include "game/procedure/ProcedureLaunch.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/SceneManager.h"
#include "engine/host/AnalyticsValue.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/backend/Globe.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ProcedureLoadDataTable.h"

namespace game {
namespace {

// Shows or hides one object of the splash, by its path below the splash root.
void SetSplashChildActive(engine::GameObject& splash, const char* path, bool active) {
  engine::Transform* child = splash.transform()->Find(path);
  // A missing child is logged and skipped, so the rest of the splash is still set up.
  if (child == nullptr) {
    engine::Log::Error("splash {}: no child \"{}\"", ProcedureLaunch::SplashPrefabFile().string(),
                       path);
    return;
  }
  child->gameObject()->SetActive(active);
}

// An int of the answer. nlohmann's get<int>() converts a number that does not fit without a
// word (1e99, 4294967298), which for a double is undefined behaviour; such a value is refused
// like a missing one.
int AnswerInt(const nlohmann::json& value) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  bool fits = true;  // not a number: get<int>() names the type
  // Unsigned is tested first because nlohmann's is_number_integer is true for unsigned numbers as
  // well, and a huge one could turn negative as int64_t. Here 4294967298 exceeds 2147483647 and is
  // refused.
  if (value.is_number_unsigned()) {
    fits = value.get<uint64_t>() <= static_cast<uint64_t>(kMax);
  } else if (value.is_number_integer()) {
    fits = value.get<int64_t>() >= kMin && value.get<int64_t>() <= kMax;
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // The bounds lie one beyond the int range because the conversion drops the fraction:
    // 2147483647.5 still becomes 2147483647, while 2147483648.0 is refused.
    fits = number > kMin - 1.0 && number < kMax + 1.0;  // false for NaN too
  }
  if (!fits) throw std::out_of_range("number out of the int range: " + value.dump());
  return value.get<int>();
}

}  // namespace

void ProcedureLaunch::OnInit(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnInit(procedureOwner);
  // The engine's own output is off for players; its warnings and errors still reach the log
  // file. The engine has no in-game debugger component to switch off.
  engine::Log::SetEngineLogEnabled(false);

  const engine::PerformanceLevel level = engine::DevicePerformance::GetDevicePerformanceLevel();
  engine::Log::Info("GetDevicePerformanceLevel:{}", engine::DevicePerformance::LevelName(level));
  ApplyResolutionRule(level);
}

void ProcedureLaunch::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  m_entered = true;
  isWait_CheckVersion = true;
  // Flag and time are both reset on entry, so that entering again starts a full wait.
  waitTime = kWaitTime;

  MarkStartTime("OnInit..");
  ZebSDKMgr* sdk = ZebSDKMgr::instance;
  if (sdk != nullptr) sdk->AppStart(false, nullptr);

  // Has to come before the splash, which picks its logo by the current language.
  ChooseLanguage();

  engine::Log::Info("splash..");
  if (GameEntry::Services().scene != nullptr)
    ShowSplash(GameEntry::Scene().PersistentScene(), engine::Localization::CurrLanguage());

  MarkStartTime("to CheckVersion");
  if (sdk == nullptr) {
    // Without a backend client there is no answer to wait for.
    engine::Log::Error("launch: no backend client; the version check is skipped");
    // The next OnUpdate then changes state without using up the waiting time.
    isWait_CheckVersion = false;
    return;
  }
  // The answer may come after the procedure has been left. The callback holds this, so the
  // procedure object must still exist then.
  sdk->CheckVersion(
      ResVersion, [this](bool success, const std::string& text) { OnCheckVersion(success, text); });
}

void ProcedureLaunch::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                               float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  waitTime -= elapseSeconds;
  // The time must drop below zero, not just reach it: with frames of 0.25 s the fourth brings it
  // to 0 and the fifth changes state.
  if (waitTime < 0.0f || !isWait_CheckVersion) ChangeState<ProcedureLoadDataTable>(procedureOwner);
}

void ProcedureLaunch::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureLaunch::OnDestroy(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnDestroy(procedureOwner);
}

void ProcedureLaunch::OnCheckVersion(bool success, const std::string& text) {
  MarkStartTime("finish CheckVersion");
  if (!success) {
    // No answer came back; the intervals keep their values, as for an unreadable answer.
    engine::Log::Warning("CheckVersion==connection failed: {}", text);
    isWait_CheckVersion = false;
    return;
  }
  engine::Log::Info("{}", text);
  try {
    const nlohmann::json doc = nlohmann::json::parse(text);
    // A negative code skips the new values, but the interval in force is still picked below from
    // those Globe already holds.
    if (AnswerInt(doc.at("code")) >= 0) {
      const nlohmann::json& data = doc.at("data");
      Globe::AdOut_Interval = AnswerInt(data.at("AdOut_Interval"));
      // Without its own value, the new-user interval takes the general one just read from this
      // answer, not its earlier value.
      Globe::AdOut_Interval_NewUser = data.contains("AdOut_Interval_NewUser")
                                          ? AnswerInt(data.at("AdOut_Interval_NewUser"))
                                          : Globe::AdOut_Interval;
      if (data.contains("AbTest_Local")) {
        const int c = AnswerInt(data.at("AbTest_Local"));
        engine::KeyValueStore& keyValues = GameEntry::KeyValues();
        // Saved at once, so the next launch can apply the group in ChooseLanguage before any
        // answer arrives.
        keyValues.SetInt(kAbTestLocalKey, c);
        keyValues.Save();
        if (c == kAbTestEnglish) engine::Localization::SetCurrLanguage(engine::Language::English);
        if (ZebSDKMgr* sdk = ZebSDKMgr::instance)
          sdk->UserProfileSet({{"ExtendNum2", engine::AnalyticsValue(static_cast<int32_t>(c))}},
                              0.0f);
      }
    }
    // An exception above jumps past this choice, leaving the interval in force as it was.
    Globe::AdOut_Interval_Curr =
        Globe::IsFirstAppStart() ? Globe::AdOut_Interval_NewUser : Globe::AdOut_Interval;
  } catch (const std::exception& e) {
    engine::Log::Warning("CheckVersion=={}", e.what());
  }
  // Reached after a handled answer and after a caught exception alike, so an unreadable text ends
  // the wait too.
  isWait_CheckVersion = false;
}

std::optional<engine::Screen::Size> ProcedureLaunch::LoweredResolution(
    engine::PerformanceLevel level, int width, int height) {
  if (level == engine::PerformanceLevel::High || width < kLowerResolutionMinWidth)
    return std::nullopt;
  // Multiplies before dividing, since 2 / 3 alone is 0 in integers. A Mid device with 1440 x 3200
  // gets 960 x 2133, the second side cut from 2133.33.
  return engine::Screen::Size{(2 * width) / 3, (2 * height) / 3};
}

void ProcedureLaunch::ApplyResolutionRule(engine::PerformanceLevel level) {
  const std::optional<engine::Screen::Size> size =
      LoweredResolution(level, engine::Screen::width(), engine::Screen::height());
  if (!size) return;
  engine::Screen::SetResolution(size->width, size->height, true);
  engine::Log::Info("降低分辨率");
}

// System languages other than the two Chinese values pass through unchanged.
engine::Language ProcedureLaunch::LanguageForSystem(engine::Language system) {
  if (system == engine::Language::Chinese || system == engine::Language::ChineseSimplified)
    return engine::Language::English;
  return system;
}

void ProcedureLaunch::ChooseLanguage() {
  engine::Localization::SetCurrLanguage(LanguageForSystem(engine::Localization::SystemLanguage()));
  // Runs after the system language so that the stored group wins. A missing entry reads as 0,
  // which is not the English group, and without a store the system's choice stands.
  if (GameEntry::Services().keyValues != nullptr &&
      GameEntry::KeyValues().GetInt(kAbTestLocalKey, 0) == kAbTestEnglish)
    engine::Localization::SetCurrLanguage(engine::Language::English);
}

std::filesystem::path ProcedureLaunch::SplashPrefabFile() {
  return engine::Paths::ResolveAsset(kSplashAsset);
}

engine::GameObject* ProcedureLaunch::ShowSplash(engine::Scene& scene, engine::Language language) {
  const engine::PrefabLoadResult loaded = engine::Prefab::LoadFile(SplashPrefabFile());
  if (!loaded.ok()) {
    engine::Log::Error("splash {}: {}", kSplashResource, loaded.error.ToString());
    return nullptr;
  }
  engine::GameObject* splash = scene.Instantiate(*loaded.prefab);
  if (splash == nullptr) return nullptr;
  // Both special logos are hidden first, whatever state the prefab gives them. A language with its
  // own logo then swaps it for the common one; for others the common logo keeps the prefab's
  // state.
  SetSplashChildActive(*splash, kLogoPortuguesePath, false);
  SetSplashChildActive(*splash, kLogoThaiPath, false);
  if (language == engine::Language::Portuguese) {
    SetSplashChildActive(*splash, kLogoPath, false);
    SetSplashChildActive(*splash, kLogoPortuguesePath, true);
  } else if (language == engine::Language::Thai) {
    SetSplashChildActive(*splash, kLogoPath, false);
    SetSplashChildActive(*splash, kLogoThaiPath, true);
  }
  return splash;
}

}  // namespace game
