/*
 * Checks the text lookup built from the localization table: which language column is used, what is
 * shown when a text is missing, how placeholders are filled and which rows are refused. The
 * fixture holds a table with a few rows, and Select builds the active-language list and the lookup
 * from it before choosing the device language. Tests then ask for texts by module and key. The
 * last test passes the same lookup to WorldTextLocalization, which replaces a label's authored
 * text once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/framework/Localization.h"
#include "game/datatable/DTActiveLanguage.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DataTableError.h"
#include "game/datatable/WorldTextLocalization.h"

using engine::Language;
using game::DTLocalization;
using ::testing::HasSubstr;

namespace {

// The returned row belongs to the table, and callers use it to fill further language columns.
ConfigPB::Localization* AddText(ConfigPB::Table& t, ConfigPB::LocalizationModuleType module,
                                const std::string& key, const std::string& english) {
  ConfigPB::Localization* row = t.add_localization();
  row->set_moduletype(module);
  row->set_key(key);
  row->set_english(english);
  return row;
}

// The table is the input that tests may extend. A change to it counts only after the next Select,
// which builds the lookups anew.
class DTLocalizationTest : public ::testing::Test {
 protected:
  // These six rows take indices 0 to 5, so a row that a test appends is reported as
  // Localization[6]. Adding a row here shifts that number in the error texts expected below.
  DTLocalizationTest() {
    ConfigPB::Localization* hello = AddText(table, ConfigPB::Global, "Hello", "Hello");
    hello->set_french("Bonjour");
    hello->set_thai("สวัสดี");
    hello->set_chinesetraditional("你好");
    hello->set_spanish("Hola");
    // German left empty: falls back to English.
    ConfigPB::Localization* mainHello = AddText(table, ConfigPB::UiMain, "Hello", "Hello, boss");
    mainHello->set_spanish("Hola, jefa");
    // Both the English and the French cell are empty, so even the fallback finds nothing.
    AddText(table, ConfigPB::Global, "Blank", "")->set_french("");
    AddText(table, ConfigPB::Global, "Price", "Price {0}")->set_french("Prix {0}");
    AddText(table, ConfigPB::Global, "Trade", "{0} gives {1} for {2}");
    AddText(table, ConfigPB::Global, "Broken", "Price {0");
  }

  // Builds the lookups with `active` switched on and selects `device`.
  DTLocalization& Select(std::vector<std::string> active, Language device) {
    // Cleared first, because a test may call Select several times and earlier languages would
    // otherwise stay active.
    table.clear_activelanguage();
    for (const std::string& name : active) table.add_activelanguage()->set_language(name);
    // Must be built before SelectLanguage runs. The lookup is not handed this object, yet the
    // column it picks depends on the active languages.
    activeLanguage = std::make_unique<game::DTActiveLanguage>(table.activelanguage());
    // This destroys the previous lookup, so a reference returned by an earlier Select must not be
    // used any more.
    localization = std::make_unique<DTLocalization>(table.localization());
    localization->SelectLanguage(device);
    return *localization;
  }

  // Declared before the lookups built from its rows, and so destroyed after them.
  ConfigPB::Table table;
  std::unique_ptr<game::DTActiveLanguage> activeLanguage;
  std::unique_ptr<DTLocalization> localization;
};

TEST_F(DTLocalizationTest, PicksTheLanguageColumnOrFallsBackToEnglish) {
  struct Case {
    const char* name;
    std::vector<std::string> active;
    Language device;
    ConfigPB::LocalizationModuleType module;
    const char* expected;
  };
  // A language's column is used only if the language is active, has a column and has text in that
  // cell; otherwise the English text is shown. English need not be active for that: with only
  // German active, the empty German cell still gives "Hello". The module is part of the lookup, so
  // UiMain's "Hello" gives "Hola, jefa" while Global's gives "Hola".
  const Case cases[] = {
      {"english device", {"English", "French"}, Language::English, ConfigPB::Global, "Hello"},
      {"french active", {"English", "French"}, Language::French, ConfigPB::Global, "Bonjour"},
      {"thai filled but not active",
       {"English", "French"},
       Language::Thai,
       ConfigPB::Global,
       "Hello"},
      {"thai active", {"English", "Thai"}, Language::Thai, ConfigPB::Global, "สวัสดี"},
      {"french active, empty cell", {"French"}, Language::French, ConfigPB::UiMain, "Hello, boss"},
      {"german active, empty cell", {"German"}, Language::German, ConfigPB::Global, "Hello"},
      {"arabic active, no column", {"Arabic"}, Language::Arabic, ConfigPB::Global, "Hello"},
      {"chinese has no column", {"Chinese"}, Language::Chinese, ConfigPB::Global, "Hello"},
      {"traditional chinese column",
       {"ChineseTraditional"},
       Language::ChineseTraditional,
       ConfigPB::Global,
       "你好"},
      {"nothing active", {}, Language::Spanish, ConfigPB::Global, "Hello"},
      {"same key, other module", {"Spanish"}, Language::Spanish, ConfigPB::UiMain, "Hola, jefa"},
      {"same key, first module", {"Spanish"}, Language::Spanish, ConfigPB::Global, "Hola"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Select(c.active, c.device).GetString(c.module, "Hello"), c.expected);
  }
}

// A text that is empty in both columns is reported just like a missing one. Keys match by case, so
// "hello" does not find "Hello". Asking for module Max is answered with the same kind of message,
// whereas a table row with that module is an error.
TEST_F(DTLocalizationTest, MissingOrEmptyTextsSayNotConfig) {
  DTLocalization& texts = Select({"French"}, Language::French);
  EXPECT_EQ(texts.GetString(ConfigPB::Global, "Nope"), "Not Config Global:Nope");
  EXPECT_EQ(texts.GetString(ConfigPB::Map, "Hello"), "Not Config Map:Hello");
  EXPECT_EQ(texts.GetString(ConfigPB::Global, "Blank"), "Not Config Global:Blank");
  EXPECT_EQ(texts.GetString(ConfigPB::Global, "hello"), "Not Config Global:hello");
  EXPECT_EQ(texts.GetString(ConfigPB::Max, "Hello"), "Not Config Max:Hello");
}

TEST_F(DTLocalizationTest, FormatsFoundTextsOnly) {
  DTLocalization& texts = Select({"English", "French"}, Language::French);
  EXPECT_EQ(texts.GetStringFormat(ConfigPB::Global, "Price", 50), "Prix 50");
  // Trade has no French cell, so its English text is the one formatted, here with a string, an int
  // and a double.
  EXPECT_EQ(texts.GetStringFormat(ConfigPB::Global, "Trade", "Ann", 3, 2.5), "Ann gives 3 for 2.5");
  // The vector supplies one value per placeholder; it is not taken as a single argument.
  EXPECT_EQ(
      texts.GetStringFormat(ConfigPB::Global, "Trade", std::vector<std::string>{"a", "b", "c"}),
      "a gives b for c");
  EXPECT_EQ(texts.GetStringFormat(ConfigPB::Global, "Missing", 50), "Not Config Global:Missing");
  EXPECT_EQ(texts.GetStringFormat(ConfigPB::Global, "Missing", std::vector<std::string>{"50"}),
            "Not Config Global:Missing");
  // A malformed text from the data is shown as it stands.
  EXPECT_EQ(texts.GetStringFormat(ConfigPB::Global, "Broken", 50), "Price {0");
  // Too few arguments for the placeholders: the raw text, never a crash.
  EXPECT_EQ(texts.GetStringFormat(ConfigPB::Global, "Trade", "Ann"), "{0} gives {1} for {2}");
}

TEST_F(DTLocalizationTest, BadRowsThrowNamingRowAndLeaveNoTexts) {
  struct Case {
    const char* name;
    ConfigPB::LocalizationModuleType module;
    const char* key;
    const char* expected;
  };
  // For the duplicate, the error names the later row, 6, and not row 3, which held "Price" first.
  // The value 40 has no enum name, so the message shows the number.
  const Case cases[] = {
      {"duplicate key in a module", ConfigPB::Global, "Price",
       "Localization[6].Key = \"Price\": listed twice in module Global"},
      {"module Max", ConfigPB::Max, "Other", "Localization[6].ModuleType = Max"},
      {"module past Max", static_cast<ConfigPB::LocalizationModuleType>(40), "Other",
       "Localization[6].ModuleType = 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddText(table, c.module, c.key, "x");
    try {
      Select({"English"}, Language::English);
      ADD_FAILURE() << "no throw";
    } catch (const game::DataTableError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.expected));
    }
    // The lookup exists here because the error comes out of SelectLanguage, after the new object
    // was stored. Had the constructor thrown, the pointer would still be null in the first case.
    // One bad row empties the whole lookup, so even the good "Hello" is gone.
    EXPECT_EQ(localization->GetString(ConfigPB::Global, "Hello"), "Not Config Global:Hello");
    // Takes the bad row out again, so the next case's row gets index 6 too and the final Select
    // works on a valid table.
    table.mutable_localization()->RemoveLast();
  }
  // The same key in two modules is fine.
  AddText(table, ConfigPB::Map, "Price", "Map price");
  EXPECT_EQ(Select({"English"}, Language::English).GetString(ConfigPB::Map, "Price"), "Map price");
}

TEST_F(DTLocalizationTest, SelectingAnotherLanguageRebuildsTheTexts) {
  DTLocalization& texts = Select({"English", "French", "Spanish"}, Language::French);
  EXPECT_EQ(texts.GetString(ConfigPB::Global, "Hello"), "Bonjour");
  // The same object is switched in place, so the reference stays good.
  texts.SelectLanguage(Language::Spanish);
  EXPECT_EQ(texts.GetString(ConfigPB::Global, "Hello"), "Hola");
  EXPECT_EQ(texts.SelectedLanguage(), Language::Spanish);
  // The Thai cell is filled, but Thai is not active. The lookup goes back to English rather than
  // keeping the Spanish texts.
  texts.SelectLanguage(Language::Thai);  // not switched on
  EXPECT_EQ(texts.GetString(ConfigPB::Global, "Hello"), "Hello");
}

TEST_F(DTLocalizationTest, WorldTextIsLocalizedOnceWithItsModule) {
  DTLocalization& texts = Select({"English", "French", "Spanish"}, Language::French);
  game::WorldTextLocalization label(ConfigPB::UiMain);
  std::string shown = "Hello";
  int sets = 0;
  const auto setter = [&](const std::string& text) {
    shown = text;
    ++sets;
  };
  // A separate copy, because the setter overwrites shown. If the label were given shown itself,
  // the second call would receive "Hello, boss" as its key.
  const std::string authored = shown;
  label.Localize(texts, &authored, setter);
  EXPECT_EQ(shown, "Hello, boss");  // UiMain's French cell is empty: English

  // A later language change leaves the text as it is, and the label does not run again.
  texts.SelectLanguage(Language::Spanish);
  // If this call ran again, it would show "Hola, jefa" and raise the count to 2.
  label.Localize(texts, &authored, setter);
  EXPECT_EQ(shown, "Hello, boss");
  EXPECT_EQ(sets, 1);

  // The key is the text as authored, untrimmed; no label means nothing to do.
  game::WorldTextLocalization padded(ConfigPB::Global);
  // The leading space belongs to the key, so the row "Hello" is not found and the message keeps
  // the space after the colon.
  const std::string spaced = " Hello";
  padded.Localize(texts, &spaced, setter);
  EXPECT_EQ(shown, "Not Config Global: Hello");
  game::WorldTextLocalization noLabel;
  noLabel.Localize(texts, nullptr, setter);
  // The two calls came from label and padded. With a null text the setter is not called, yet the
  // object still counts as started.
  EXPECT_EQ(sets, 2);
  EXPECT_TRUE(noLabel.Started());
}

}  // namespace
