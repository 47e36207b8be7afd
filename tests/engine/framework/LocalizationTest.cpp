/*
 * Checks how a language is derived from a locale name, picked from the environment, and announced
 * to listeners when it changes. Localization is static functions over shared state, so the fixture
 * resets it on both sides of a test, and its LocaleEnvironment member puts the process's locale
 * variables back at the end. The current language starts as the system one, which comes from an
 * override if there is one and otherwise from the variables.
 */
#include "engine/framework/Localization.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using engine::Language;
using engine::Localization;

namespace {

// Saves and restores the locale variables around a test that sets them.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (const char* name : kNames) {
      // The text is copied because getenv points into the environment, which a later setenv may
      // change. A null result is kept as nullopt, apart from a variable that is set but empty.
      const char* value = std::getenv(name);
      m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~LocaleEnvironment() {
    // m_saved runs parallel to kNames. A variable that was not set is removed again rather than
    // left empty.
    for (size_t i = 0; i < kNames.size(); ++i) {
      if (m_saved[i])
        setenv(kNames[i], m_saved[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  // Arguments follow the order of kNames. Null removes a variable and "" sets it to empty; the
  // tests need both.
  static void Set(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* values[] = {lcAll, lcMessages, lang};
    for (size_t i = 0; i < kNames.size(); ++i) {
      if (values[i])
        setenv(kNames[i], values[i], 1);
      else
        unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr std::array<const char*, 3> kNames = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> m_saved;
};

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override { Localization::Reset(); }
  void TearDown() override { Localization::Reset(); }
  // Built before SetUp() and destroyed after TearDown(), so it covers everything a test does to
  // the variables.
  LocaleEnvironment environment;
};

TEST_F(LocalizationTest, LocaleNamesMapToLanguages) {
  struct Case {
    const char* locale;
    Language expected;
  };
  // The encoding after the dot and the modifier after @ do not matter. For zh the next part
  // decides: CN and SG give Simplified, TW, HK and Hant give Traditional, and none gives plain
  // Chinese. "C" and "POSIX" count as English, but an empty name is Unknown.
  const Case cases[] = {
      {"fr_FR.UTF-8", Language::French},
      {"de_DE", Language::German},
      {"es_MX.utf8", Language::Spanish},
      {"pt_BR.UTF-8", Language::Portuguese},
      {"en_US.UTF-8@euro", Language::English},
      {"th", Language::Thai},
      {"ar_EG.UTF-8", Language::Arabic},
      {"zh_CN.UTF-8", Language::ChineseSimplified},
      {"zh_SG", Language::ChineseSimplified},
      {"zh_TW.UTF-8", Language::ChineseTraditional},
      {"zh_HK", Language::ChineseTraditional},
      {"zh-Hant", Language::ChineseTraditional},
      {"zh", Language::Chinese},
      {"nb_NO.UTF-8", Language::Norwegian},
      {"uk_UA", Language::Ukrainian},
      {"C", Language::English},
      {"POSIX", Language::English},
      {"C.UTF-8", Language::English},
      {"xx_YY", Language::Unknown},
      {"", Language::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Localization::LanguageFromLocale(c.locale), c.expected) << "\"" << c.locale << "\"";
}

TEST_F(LocalizationTest, NamesAreExactAndRoundTrip) {
  for (const char* name : {"Dutch", "English", "French", "German", "Italian", "Japanese", "Korean",
                           "Polish", "Portuguese", "Russian", "Spanish", "Thai", "Ukrainian",
                           "ChineseSimplified", "ChineseTraditional", "Chinese", "Arabic"}) {
    const auto language = Localization::ParseLanguage(name);
    ASSERT_TRUE(language) << name;
    EXPECT_EQ(Localization::LanguageName(*language), name);
  }
  // Neither case nor a trailing space is forgiven.
  EXPECT_FALSE(Localization::ParseLanguage("english"));
  EXPECT_FALSE(Localization::ParseLanguage("French "));
}

TEST_F(LocalizationTest, SystemLanguageReadsTheLocaleVariablesInOrder) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  };
  // The first variable that is not empty wins. In the third case LC_ALL and LC_MESSAGES are set
  // but empty, so LANG decides and the result is Spanish.
  const Case cases[] = {
      {"fr_FR.UTF-8", "de_DE", "es_ES", Language::French},
      {nullptr, "de_DE", "es_ES", Language::German},
      {"", "", "es_ES.UTF-8", Language::Spanish},
      {nullptr, nullptr, nullptr, Language::Unknown},
  };
  for (const Case& c : cases) {
    LocaleEnvironment::Set(c.lcAll, c.lcMessages, c.lang);
    // Each round expects a new answer without a reset, so the variables must be read on each call
    // and not remembered.
    EXPECT_EQ(Localization::SystemLanguage(), c.expected);
  }
  Localization::SetSystemLanguageOverride(Language::Thai);
  EXPECT_EQ(Localization::SystemLanguage(), Language::Thai);
  // Removing the override brings the environment back; the last case left all three variables
  // unset, hence Unknown below.
  Localization::SetSystemLanguageOverride(std::nullopt);
  EXPECT_EQ(Localization::SystemLanguage(), Language::Unknown);
}

TEST_F(LocalizationTest, CurrentLanguageStartsAtTheSystemOneAndNotifiesEverySetting) {
  // The override frees the test from the locale of the machine it runs on.
  Localization::SetSystemLanguageOverride(Language::German);
  EXPECT_EQ(Localization::CurrLanguage(), Language::German);

  std::vector<Language> heard;
  const auto id = Localization::AddLanguageChangedListener([&](Language l) { heard.push_back(l); });
  Localization::SetCurrLanguage(Language::English);
  // Setting the same language again is announced as well, so two entries are expected.
  Localization::SetCurrLanguage(Language::English);
  EXPECT_EQ(Localization::CurrLanguage(), Language::English);
  EXPECT_EQ(heard, (std::vector<Language>{Language::English, Language::English}));

  EXPECT_TRUE(Localization::RemoveLanguageChangedListener(id));
  EXPECT_FALSE(Localization::RemoveLanguageChangedListener(id));
  // With the listener gone, French is not heard and the count stays at 2.
  Localization::SetCurrLanguage(Language::French);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(LocalizationTest, ListenerRemovedDuringANotificationIsNotCalled) {
  int secondCalls = 0;
  Localization::ListenerId second = 0;
  // Added first so that it runs first. It captures `second` by reference and so sees the id
  // assigned on the next statement; the notification already under way must then skip that
  // listener.
  Localization::AddLanguageChangedListener(
      [&](Language) { Localization::RemoveLanguageChangedListener(second); });
  second = Localization::AddLanguageChangedListener([&](Language) { ++secondCalls; });
  Localization::SetCurrLanguage(Language::Spanish);
  EXPECT_EQ(secondCalls, 0);
}

}  // namespace
