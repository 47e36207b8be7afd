#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/DevicePerformance.h"
#include "engine/core/Screen.h"
#include "engine/framework/Localization.h"
#include "game/procedure/ProcedureBase.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {

// The entrance procedure. When the machine is built: engine log off, the device performance
// level, the lower resolution of weak devices. On entry: the app-start report, the display
// language, the splash screen and the version check. It waits up to one second of game time for
// the version-check answer, then moves on to table loading; an answer that comes later is still
// handled (the Globe intervals, "AbTest_Local" and the language).
class ProcedureLaunch : public ProcedureBase {
 public:
  static constexpr float kWaitTime = 1.0f;
  static constexpr int ResVersion = 1;
  // Screens at least this wide render at two thirds of their size on Low and Mid devices.
  static constexpr int kLowerResolutionMinWidth = 1080;
  // Engine key-value store: the remote A/B group; kAbTestEnglish forces English.
  static constexpr const char* kAbTestLocalKey = "AbTest_Local";
  static constexpr int kAbTestEnglish = 2;

  // The splash screen: the built-in resource "splash/splash" is the prefab
  // Res/splash/splash.json under the content root. Its instance is named after the prefab's root
  // with "(Clone)" and lives in the persistent scene until the player character removes it.
  static constexpr const char* kSplashResource = "splash/splash";
  static constexpr const char* kSplashAsset = "Assets/Res/splash/splash.json";
  static constexpr const char* kSplashInstanceName = "splash(Clone)";
  static constexpr const char* kLogoPath = "根节点/bg/logo";
  static constexpr const char* kLogoPortuguesePath = "根节点/bg/logo_Portuguese";
  static constexpr const char* kLogoThaiPath = "根节点/bg/logo_Thai";

  // True until the version-check answer has been handled.
  bool isWait_CheckVersion = true;
  // Game time left to wait for the answer, in seconds.
  float waitTime = kWaitTime;

  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;

  // The version-check answer (success flag, response text): sets the Globe intervals, stores
  // "AbTest_Local" and reports it, then picks the interval in force. A text that is no JSON
  // object, or lacks "code" or "data", is logged as "CheckVersion==<what>" and changes nothing.
  // Without success `text` is the transport's message, not an answer: it is logged as a failed
  // connection ("CheckVersion==connection failed: <message>"), never parsed, and changes nothing.
  void OnCheckVersion(bool success, const std::string& text);

  // Two thirds of the size (each side truncated) for Low and Mid devices whose screen is at
  // least kLowerResolutionMinWidth wide; none when the resolution stays.
  static std::optional<engine::Screen::Size> LoweredResolution(engine::PerformanceLevel level,
                                                               int width, int height);
  // Applies LoweredResolution to the Screen in full-screen mode, logging "降低分辨率".
  static void ApplyResolutionRule(engine::PerformanceLevel level);

  // The launch language for a system language: Chinese and ChineseSimplified run in English.
  static engine::Language LanguageForSystem(engine::Language system);
  // Sets the current language from the system language, then to English when the stored
  // "AbTest_Local" is 2. Each setting raises CurrLanguageRefreshEvent at once.
  static void ChooseLanguage();

  // Instantiates the splash prefab into `scene` and shows the logo of `language` (Portuguese and
  // Thai have their own). Null (logged) when the prefab cannot be loaded.
  static engine::GameObject* ShowSplash(engine::Scene& scene, engine::Language language);
  static std::filesystem::path SplashPrefabFile();

 private:
  bool m_entered = false;
};

}  // namespace game
