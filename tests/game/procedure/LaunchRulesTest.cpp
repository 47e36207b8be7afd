// The launch procedure's device rules: resolution, language and the splash screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LaunchWorld.h"
#include "engine/core/DevicePerformance.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/Localization.h"
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/Scene.h"
#include "game/datatable/CurrLanguageRefreshEvent.h"
#include "game/datatable/CurrLanguageRelay.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureLaunch.h"
#include "support/TempDir.h"

using engine::Language;
using engine::PerformanceLevel;
using engine::Screen;
using game::ProcedureLaunch;
using proceduretest::LaunchWorld;

namespace {

// ---- Resolution ----

struct ResolutionCase {
  const char* name;
  PerformanceLevel level;
  Screen::Size screen;
  // Equal to screen where the rule must leave the resolution alone; the test derives from that
  // equality whether a lowering took place.
  Screen::Size expected;
};

class ResolutionRuleTest : public ::testing::TestWithParam<ResolutionCase> {};

// Built like the framework builds the machine: the launch's OnInit applies the rule.
TEST_P(ResolutionRuleTest, WeakDevicesWithWideScreensRenderAtTwoThirds) {
  const ResolutionCase& c = GetParam();
  LaunchWorld world;
  // The world has to exist first, because its constructor resets the performance override and the
  // screen; set any earlier, both would be lost before the launch reads them.
  engine::DevicePerformance::SetOverride(c.level);
  // Starts windowed, so a full-screen result further down can only come from the launch's own
  // resolution change.
  Screen::SetResolution(c.screen.width, c.screen.height, false);

  engine::ProcedureManager manager;
  std::vector<std::unique_ptr<engine::FsmState<engine::ProcedureManager>>> states;
  states.push_back(std::make_unique<ProcedureLaunch>());
  // Constructing the machine is enough to run OnInit. The machine is never started, so the checks
  // below see what initialisation alone did.
  engine::ProcedureOwner machine(manager, std::move(states));

  EXPECT_EQ((Screen::Size{Screen::width(), Screen::height()}), c.expected);
  // For example, 1080x2400 with 720x1600 expected gives true, while 1079x2400 expected unchanged
  // gives false and must leave no lowering line in the log.
  const bool lowered = !(c.expected == c.screen);
  EXPECT_EQ(world.CountLogLines("降低分辨率"), lowered ? 1 : 0);
  if (lowered) {
    EXPECT_TRUE(Screen::fullScreen());
  }
  // The level is logged exactly once in each case, whether or not the resolution changes.
  EXPECT_EQ(world.CountLogLines(std::string("GetDevicePerformanceLevel:") +
                                std::string(engine::DevicePerformance::LevelName(c.level))),
            1);
  EXPECT_FALSE(engine::Log::EngineLogEnabled());
}

// The rule needs both a Low or Mid level and a width of at least 1080: 1080x2400 becomes 720x1600,
// while 1079 stays as it is and High keeps even 2160x4800. In MidTruncates 2162 / 3 is 720.67 and
// 4802 / 3 is 1600.67, so rounding to nearest would give 721x1601 and fail.
INSTANTIATE_TEST_SUITE_P(
    Launch, ResolutionRuleTest,
    ::testing::Values(
        ResolutionCase{"MidPhone", PerformanceLevel::Mid, {1080, 2400}, {720, 1600}},
        ResolutionCase{"LowPhone", PerformanceLevel::Low, {1080, 2400}, {720, 1600}},
        ResolutionCase{"LowNarrow", PerformanceLevel::Low, {1079, 2400}, {1079, 2400}},
        ResolutionCase{"MidNarrow", PerformanceLevel::Mid, {720, 1280}, {720, 1280}},
        ResolutionCase{"HighPhone", PerformanceLevel::High, {1080, 2400}, {1080, 2400}},
        ResolutionCase{"HighLarge", PerformanceLevel::High, {2160, 4800}, {2160, 4800}},
        // Each side is truncated on its own: 2162 / 3 and 4802 / 3.
        ResolutionCase{"MidTruncates", PerformanceLevel::Mid, {1081, 2401}, {720, 1600}},
        ResolutionCase{"LowLandscape", PerformanceLevel::Low, {1920, 1080}, {1280, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Language ----

struct LanguageCase {
  const char* name;
  Language system;
  // Zero means the key is not written at all, so a case with 0 runs against a store that has no
  // test group.
  int abTestLocal;
  std::vector<Language> raised;  // every refresh event, in order; the last is the current one
};

class LanguageChoiceTest : public ::testing::TestWithParam<LanguageCase> {};

// Sets up the system language and the stored group, records the refresh events while
// ChooseLanguage runs, then compares both the sequence of events and the language left in force.
TEST_P(LanguageChoiceTest, SystemLanguageThenTheStoredTestGroup) {
  const LanguageCase& c = GetParam();
  LaunchWorld world;
  engine::Localization::SetSystemLanguageOverride(c.system);
  // Must be stored before ChooseLanguage runs, since the choice reads the group from this store.
  if (c.abTestLocal != 0)
    game::GameEntry::KeyValues().SetInt(ProcedureLaunch::kAbTestLocalKey, c.abTestLocal);
  game::CurrLanguageRelay relay(game::GameEntry::Event());
  // The relay and the subscriber below are both in place before the choice, because an event
  // raised earlier would be missing from the recorded list.
  relay.Attach();
  std::vector<Language> raised;
  game::GameEntry::Event().Subscribe(
      game::CurrLanguageRefreshEvent::EventId, [&raised](void*, const engine::GameEventArgs& e) {
        // The cast holds because the handler is subscribed under this event's own id.
        raised.push_back(static_cast<const game::CurrLanguageRefreshEvent&>(e).language);
      });

  ProcedureLaunch::ChooseLanguage();

  // Raised at once: no event-pool update has run.
  EXPECT_EQ(raised, c.raised);
  // Calling back() needs a non-empty list, so a new case must name at least one raised language.
  EXPECT_EQ(engine::Localization::CurrLanguage(), c.raised.back());
}

// Chinese and ChineseSimplified turn into English, while ChineseTraditional and even Unknown pass
// through. A stored group of 2 adds a second step instead of replacing the first: Thai is raised
// and then English. With ChineseSimplified both steps give English, and two events are still
// expected, so a repeated language is not swallowed.
INSTANTIATE_TEST_SUITE_P(
    Launch, LanguageChoiceTest,
    ::testing::Values(
        LanguageCase{"English", Language::English, 0, {Language::English}},
        LanguageCase{"Chinese", Language::Chinese, 0, {Language::English}},
        LanguageCase{"ChineseSimplified", Language::ChineseSimplified, 0, {Language::English}},
        LanguageCase{"ChineseTraditionalStays",
                     Language::ChineseTraditional,
                     0,
                     {Language::ChineseTraditional}},
        LanguageCase{"Portuguese", Language::Portuguese, 0, {Language::Portuguese}},
        LanguageCase{"UnknownStays", Language::Unknown, 0, {Language::Unknown}},
        LanguageCase{"TestGroupOtherThanTwo", Language::French, 1, {Language::French}},
        LanguageCase{
            "TestGroupTwoForcesEnglish", Language::Thai, 2, {Language::Thai, Language::English}},
        LanguageCase{"TestGroupTwoOverChinese",
                     Language::ChineseSimplified,
                     2,
                     {Language::English, Language::English}}),
    [](const auto& info) { return std::string(info.param.name); });

// "AbTest_Local" 2 kept from an earlier run forces English at the next launch, before any answer.
TEST(LanguageChoiceAcrossRunsTest, StoredTestGroupForcesEnglishNextRun) {
  // Declared outside both worlds so that the same data directory serves the two runs; a
  // LaunchWorld without a path would make a new one.
  testsupport::TempDir dir("stackworks-launch");
  {
    // The inner scope ends the first run before the second begins. Both fill the same process-wide
    // GameEntry, so they must not overlap.
    LaunchWorld first(dir.path());
    game::GameEntry::KeyValues().SetInt(ProcedureLaunch::kAbTestLocalKey, 2);
  }  // the application saves its stores as it goes
  LaunchWorld second(dir.path());
  // German is neither English nor mapped to it, so an English result can only come from the stored
  // group. It is set after the second world is built, because that constructor resets the language
  // state.
  engine::Localization::SetSystemLanguageOverride(Language::German);
  ProcedureLaunch::ChooseLanguage();
  EXPECT_EQ(engine::Localization::CurrLanguage(), Language::English);
}

// ---- Splash ----

struct SplashCase {
  const char* name;
  Language language;
  // Exactly one of the three flags is true in each case, so a logo left on beside the right one
  // fails as well.
  bool logo;
  bool logoPortuguese;
  bool logoThai;
};

class SplashTest : public ::testing::TestWithParam<SplashCase> {};

TEST_P(SplashTest, ShowsTheLogoOfTheLanguage) {
  const SplashCase& c = GetParam();
  LaunchWorld world;
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();

  // Asserted, not just expected, because the rest of the test works on the instance this call
  // creates.
  ASSERT_NE(ProcedureLaunch::ShowSplash(scene, c.language), nullptr);

  // Looked up by name instead of through the returned pointer, which also proves that the splash
  // sits in the persistent scene under the name other code can search for.
  engine::GameObject* splash = scene.Find(ProcedureLaunch::kSplashInstanceName);
  ASSERT_NE(splash, nullptr);
  // A missing node records a failure and counts as inactive. Without that check, a wrong path
  // would pass unnoticed wherever false is expected. ASSERT_NE can't be used here, since it needs
  // a function returning void.
  auto active = [splash](const char* path) {
    engine::Transform* t = splash->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t != nullptr && t->gameObject()->activeSelf();
  };
  EXPECT_EQ(active(ProcedureLaunch::kLogoPath), c.logo);
  EXPECT_EQ(active(ProcedureLaunch::kLogoPortuguesePath), c.logoPortuguese);
  EXPECT_EQ(active(ProcedureLaunch::kLogoThaiPath), c.logoThai);
  EXPECT_EQ(world.CountLogLines("[error]"), 0);
}

// Spanish has no logo of its own and stands for the languages that fall back to the default one.
INSTANTIATE_TEST_SUITE_P(
    Launch, SplashTest,
    ::testing::Values(SplashCase{"English", Language::English, true, false, false},
                      SplashCase{"Portuguese", Language::Portuguese, false, true, false},
                      SplashCase{"Thai", Language::Thai, false, false, true},
                      SplashCase{"Spanish", Language::Spanish, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
