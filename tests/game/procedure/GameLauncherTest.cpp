// The start-up object: where the device facts come from, and what it leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "LaunchWorld.h"
#include "engine/core/DevicePerformance.h"
#include "engine/framework/Localization.h"
#include "engine/framework/SettingStore.h"
#include "game/backend/ClientConfig.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureLaunch.h"

using engine::Language;
using engine::PerformanceLevel;
using game::GameLauncher;
using proceduretest::LaunchWorld;

namespace {

// The shipped configuration pointed at a loopback port where nothing listens: no frame runs in
// these tests, and a request that did go out would only be refused.
game::ClientConfig OfflineConfig() {
  // The lookup passed here stands in for the process environment: both service URL variables give
  // the dead port and other names read as unset, so the machine's own variables cannot change a
  // test.
  return game::ClientConfig::Load(proceduretest::BuildContentRoot() / "config" / "client.json",
                                  [](const char* name) -> std::optional<std::string> {
                                    if (std::string(name) == game::ClientConfig::kServiceUrlEnv ||
                                        std::string(name) == game::ClientConfig::kServiceUrl2Env)
                                      return std::string("http://127.0.0.1:9/plimo/");
                                    return std::nullopt;
                                  });
}

// One start-up: what the command line and the stored settings say about language and performance
// level, and what must be in force afterwards.
struct DeviceFactsCase {
  const char* name;
  std::optional<Language> languageOption;
  const char* languageSetting;  // "" for none
  std::optional<PerformanceLevel> levelOption;
  const char* levelSetting;
  std::optional<Language> expectedLanguage;       // none: the environment's, untouched
  std::optional<PerformanceLevel> expectedLevel;  // none: the measured one
  // Log lines expected for settings that could not be understood, one for each.
  int warnings;
};

class DeviceFactsTest : public ::testing::TestWithParam<DeviceFactsCase> {};

// The checks inside the block see the launcher alive; those after it see what its destruction put
// back.
TEST_P(DeviceFactsTest, CommandLineThenSettingThenTheDevice) {
  const DeviceFactsCase& c = GetParam();
  LaunchWorld world;
  // Read before the launcher exists, because the launcher may override it. It is both the expected
  // value when nothing is given and the value that must return at the end.
  const Language environment = engine::Localization::SystemLanguage();
  engine::SettingStore& settings = game::GameEntry::Setting();
  // An empty text leaves the setting unset instead of storing an empty string, so "none" and
  // "unreadable" stay separate cases.
  if (*c.languageSetting)
    settings.SetString(GameLauncher::kSystemLanguageSetting, c.languageSetting);
  if (*c.levelSetting) settings.SetString(GameLauncher::kPerformanceLevelSetting, c.levelSetting);
  game::GameLaunchOptions options;
  options.clientConfig = OfflineConfig();
  options.systemLanguage = c.languageOption;
  options.performanceLevel = c.levelOption;
  {
    GameLauncher launcher(world.app(), std::move(options));
    // The constructor alone has entered this procedure, since no frame has run.
    EXPECT_TRUE(launcher.IsIn<game::ProcedureLaunch>());
    EXPECT_EQ(engine::Localization::SystemLanguage(), c.expectedLanguage.value_or(environment));
    // Compares optionals: with nothing usable given there must be no override at all, not one that
    // happens to equal the measured level.
    EXPECT_EQ(engine::DevicePerformance::Override(), c.expectedLevel);
    const PerformanceLevel level = engine::DevicePerformance::GetDevicePerformanceLevel();
    // The line must carry the name of the level just returned and appear exactly once.
    EXPECT_EQ(world.CountLogLines(std::string("GetDevicePerformanceLevel:") +
                                  std::string(engine::DevicePerformance::LevelName(level))),
              1);
    EXPECT_EQ(world.CountLogLines("[warning] setting "), c.warnings);
  }
  // The launcher takes its overrides and its components with it.
  EXPECT_EQ(engine::Localization::SystemLanguage(), environment);
  EXPECT_EQ(engine::DevicePerformance::Override(), std::nullopt);
  // GameEntry is reached statically, so a pointer left here would outlive the launcher that set
  // it.
  EXPECT_EQ(game::GameEntry::DataTable(), nullptr);
  EXPECT_EQ(game::GameEntry::Lua(), nullptr);
  EXPECT_EQ(game::GameEntry::Services().procedure, nullptr);
}

// "pt_BR" and "HIGH" show that a setting may be a locale and that the case of a level name does
// not matter. "Klingon" and "turbo" are both refused, which gives two warnings and leaves the
// language and level as if nothing had been set.
INSTANTIATE_TEST_SUITE_P(
    Launch, DeviceFactsTest,
    ::testing::Values(
        DeviceFactsCase{"NothingGiven", {}, "", {}, "", {}, {}, 0},
        DeviceFactsCase{
            "SettingsName", {}, "Thai", {}, "low", Language::Thai, PerformanceLevel::Low, 0},
        DeviceFactsCase{"SettingAsLocale",
                        {},
                        "pt_BR",
                        {},
                        "HIGH",
                        Language::Portuguese,
                        PerformanceLevel::High,
                        0},
        DeviceFactsCase{"OptionsBeatSettings", Language::German, "Thai", PerformanceLevel::Mid,
                        "low", Language::German, PerformanceLevel::Mid, 0},
        DeviceFactsCase{"BadSettingsAreIgnored", {}, "Klingon", {}, "turbo", {}, {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A locale's encoding suffix is ignored, and the plain "C" locale means English. Unknown or empty
// text gives no value instead of a default language, which lets the caller fall back to the next
// source.
TEST(GameLauncherTest, ParsesLanguageNamesAndLocales) {
  const struct {
    const char* text;
    std::optional<Language> expected;
  } cases[] = {{"Portuguese", Language::Portuguese},
               {"ChineseTraditional", Language::ChineseTraditional},
               {"zh_CN", Language::ChineseSimplified},
               {"th_TH.UTF-8", Language::Thai},
               {"C", Language::English},
               {"Klingon", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(GameLauncher::ParseLanguageText(c.text), c.expected) << c.text;
}

}  // namespace
