/*
 * Runs DataTableComponent against a temporary content root, a real resource manager and a real
 * event pool. The fixture stages two files there, all.bytes and UIFormCfg.json; a test may damage
 * them, ask for the preload and then call resources.Update(), which is where the outcome arrives.
 * After that it looks at the counters, the lookups and the localized texts. Localization, Paths,
 * GameEntry and the lookups' Instance() pointers are shared by the whole process, so what a test
 * sets there has to be put back before the next one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ShippedTable.h"
#include "engine/core/Paths.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/Localization.h"
#include "engine/framework/ResourceManager.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "game/datatable/CurrLanguageRefreshEvent.h"
#include "game/datatable/DTActiveLanguage.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTItemStack.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DTPlayer.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/TableTool.h"
#include "game/datatable/UIFormCfgAsset.h"
#include "game/datatable/WorldTextLocalization.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

using engine::Language;
using game::DataTableComponent;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class DataTableComponentTest : public ::testing::Test {
 protected:
  // Localization is reset first, so a language left by an earlier test does not carry over.
  // English is then pinned as the system language, which keeps expected texts such as "Close"
  // independent of the machine.
  void SetUp() override {
    engine::Localization::Reset();
    engine::Localization::SetSystemLanguageOverride(Language::English);
    engine::Paths::SetContentRoot(content.path());
    StageContent();
  }
  // The shipped table and form table in the temporary content root.
  void StageContent() {
    // create_directories accepts folders that are already there, and the form table is copied with
    // overwrite_existing, so StageContent can run again over a used content root and bring back
    // both files.
    fs::create_directories(content / "DataTable");
    fs::create_directories(content / "Setting");
    WriteTable(datatabletest::ShippedTable());
    fs::copy_file(datatabletest::SourceDir() / "content" / "Setting" / "UIFormCfg.json",
                  content / "Setting" / "UIFormCfg.json", fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    engine::Paths::Reset();
    engine::Localization::Reset();
  }

  // Replaces the staged table. A failed ASSERT_TRUE returns from this helper alone, so the calling
  // test carries on and the failure shows in its result.
  void WriteTable(const ConfigPB::Table& table) {
    std::string error;
    ASSERT_TRUE(game::TableTool::WriteTableFile(table, content / "DataTable" / "all.bytes", &error))
        << error;
  }

  // Starts the preload and lets the resource manager complete it.
  void Preload() {
    tables.PreloadData([this] { ++completions; },
                       [this](const std::string& error) {
                         ++failures;
                         failure = error;
                       });
    resources.Update();
  }

  // Dereferences DTLocalization(), which is null after a failed build, so call this only once a
  // build has succeeded.
  std::string Close() const {
    return tables.DTLocalization()->GetString(ConfigPB::Global, "Close");
  }

  testsupport::TempDir content{"datatable-component"};
  engine::ResourceManager resources;
  engine::EventPool events;
  // Built from resources and events, so it is declared after them: members are destroyed in
  // reverse order, and the component goes while both still exist.
  DataTableComponent tables{resources, events};
  int completions = 0;
  int failures = 0;
  std::string failure;
};

TEST_F(DataTableComponentTest, PreloadCompletesOnceWithEveryLookupBuilt) {
  tables.Start();
  tables.PreloadData([this] {
    ++completions;
    // By the time the completion runs, everything the game reads is there.
    EXPECT_TRUE(tables.IsTableReady());
    EXPECT_NE(tables.UIFormCfgAsset(), nullptr);
    EXPECT_EQ(tables.PreloadData_progressNow(), DataTableComponent::PreloadData_progressMax);
  });
  EXPECT_EQ(completions, 0);  // loads complete on the manager's update, never inside the call
  resources.Update();
  // The second update has nothing left to deliver; the count stays at 1 if the completion is not
  // repeated.
  resources.Update();
  EXPECT_EQ(completions, 1);

  EXPECT_EQ(game::DTActiveLanguage::Instance(), tables.DTActiveLanguage());
  EXPECT_EQ(game::DTPlayer::Instance(), tables.DTPlayer());
  EXPECT_EQ(game::DTBuff::Instance(), tables.DTBuff());
  EXPECT_EQ(game::DTAreaInfo::Instance(), tables.DTAreaUnlock());
  EXPECT_EQ(game::DTAreaPos::Instance(), tables.DTAreaPos());
  EXPECT_EQ(game::DTItem::Instance(), tables.DTItem());
  EXPECT_EQ(game::DTItemStack::Instance(), tables.DTItemStack());
  EXPECT_EQ(tables.DTAreaUnlock()->BigAreaCount(), 3);
  EXPECT_EQ(tables.DTItem()->ItemAreaCount(), 3);
  EXPECT_GT(tables.DTPlayer()->GetInt(game::DTPlayer::DTPlayerValueKey::InitMoney), 0);
  EXPECT_EQ(tables.Cfgs().sound_size(), datatabletest::ShippedTable().sound_size());
  EXPECT_NE(tables.UIFormCfgAsset()->Find("UIMain"), nullptr);
  EXPECT_EQ(Close(), "Close");
  // Both raw assets went back to the manager once read.
  EXPECT_EQ(resources.LoadedCount(), 0u);
}

TEST_F(DataTableComponentTest, BrokenTableStopsThePreloadWithOneClearMessage) {
  ConfigPB::Table table = datatabletest::ShippedTable();
  // The shipped table has three areas with ids 0, 1 and 2. Turning row 1 into 4 leaves 1 missing,
  // so the rule about gaps is broken and the message names row, field and value.
  table.mutable_areainfo(1)->set_areaid(4);
  WriteTable(table);
  Preload();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(failures, 1);
  EXPECT_THAT(failure, HasSubstr("all.bytes"));
  EXPECT_THAT(failure, HasSubstr("AreaInfo[1].AreaID = 4: area ids must run 0..2 without gaps"));
  EXPECT_EQ(tables.LastError(), failure);
  EXPECT_FALSE(tables.IsTableReady());
  EXPECT_EQ(game::DTAreaInfo::Instance(), nullptr);
  EXPECT_EQ(tables.Cfgs().areainfo_size(), 0);
}

TEST_F(DataTableComponentTest, MissingOrUnreadableFilesStopThePreload) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* expected;
  };
  // The junk begins with the byte 0xff, whose low three bits give wire type 7, which protobuf does
  // not define, so parsing fails at the first tag.
  const Case cases[] = {
      {"no table file", [this] { fs::remove(content / "DataTable" / "all.bytes"); }, "all.bytes"},
      {"table file of junk",
       [this] { std::ofstream(content / "DataTable" / "all.bytes") << "\xff\xff\xff junk"; },
       "not a serialized ConfigPB.Table message"},
      {"no form table", [this] { fs::remove(content / "Setting" / "UIFormCfg.json"); },
       "UIFormCfg"},
      {"form entry without a group",
       [this] {
         std::ofstream(content / "Setting" / "UIFormCfg.json")
             << R"({"uiFormCfgs": [{"AssetName": "UIMain", "AssetPath": "p"}]})";
       },
       "uiFormCfgs[0].UIGroupName: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Staging comes before the damage, because the previous case left a file missing or spoiled
    // and each case should show one fault at a time.
    StageContent();
    c.damage();
    // A fresh component per case starts without the last case's error. The failure text is not
    // cleared, but failures == 1 shows that it was written in this round.
    DataTableComponent fresh(resources, events);
    completions = failures = 0;
    fresh.PreloadData([this] { ++completions; },
                      [this](const std::string& error) {
                        ++failures;
                        failure = error;
                      });
    resources.Update();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_THAT(failure, HasSubstr(c.expected));
    EXPECT_EQ(fresh.LastError(), failure);
  }
}

TEST_F(DataTableComponentTest, LanguageChangeBeforeTheLoadIsIgnoredAndTheLoadUsesTheCurrentOne) {
  tables.Start();
  engine::Localization::SetCurrLanguage(Language::French);  // no table yet: nothing to rebuild
  tables.PreloadData([this] { ++completions; });
  engine::Localization::SetCurrLanguage(Language::German);  // still loading
  // The tables are built here, after German was set, so the text is German and not the French that
  // was current when PreloadData was called.
  resources.Update();
  ASSERT_EQ(completions, 1);
  EXPECT_EQ(Close(), "Schließen");
}

TEST_F(DataTableComponentTest, LanguageChangeRaisesTheEventAndRebuildsTheTexts) {
  tables.Start();
  Preload();
  ASSERT_EQ(completions, 1);
  std::vector<Language> heard;
  events.Subscribe(
      game::CurrLanguageRefreshEvent::EventId, [&](void*, const engine::GameEventArgs& e) {
        heard.push_back(static_cast<const game::CurrLanguageRefreshEvent&>(e).language);
      });
  engine::Localization::SetCurrLanguage(Language::Spanish);
  EXPECT_EQ(heard, std::vector<Language>{Language::Spanish});  // raised at once, not queued
  EXPECT_EQ(Close(), "Cerrar");
  engine::Localization::SetCurrLanguage(Language::Spanish);  // every setting counts
  EXPECT_EQ(heard.size(), 2u);
  engine::Localization::SetCurrLanguage(Language::Thai);  // not switched on: English
  EXPECT_EQ(Close(), "Close");
}

// Start() is what connects the component to language changes. The preload works without it, but
// the French setting then neither raises the event nor rebuilds the texts, so Close stays English.
TEST_F(DataTableComponentTest, WithoutStartNoLanguageEventIsRelayed) {
  Preload();
  int heard = 0;
  events.Subscribe(game::CurrLanguageRefreshEvent::EventId,
                   [&](void*, const engine::GameEventArgs&) { ++heard; });
  engine::Localization::SetCurrLanguage(Language::French);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(Close(), "Close");
}

TEST_F(DataTableComponentTest, InitDataTablesBuildsFromAGivenTable) {
  EXPECT_EQ(tables.InitDataTables(datatabletest::ShippedTable(), Language::French), "");
  EXPECT_EQ(Close(), "Fermer");
  ConfigPB::Table broken = datatabletest::ShippedTable();
  // This build fails after a good one, and the French lookups of the first do not survive it:
  // DTLocalization() and DTPlayer::Instance() are null again.
  broken.mutable_player(0)->set_key("Nope");
  const std::string error = tables.InitDataTables(broken, Language::French);
  EXPECT_THAT(error, HasSubstr("Player[0].Key = \"Nope\""));
  EXPECT_EQ(tables.DTLocalization(), nullptr);
  EXPECT_EQ(game::DTPlayer::Instance(), nullptr);
}

}  // namespace

namespace {

// A scene text carrying WorldTextLocalization, loaded from a prefab: localized in the current
// language when it starts, once; a text tagged as not localized stays as authored.
TEST_F(DataTableComponentTest, SceneTextsAreLocalizedWhenTheyStart) {
  ASSERT_EQ(tables.InitDataTables(datatabletest::ShippedTable(), Language::French), "");
  game::GameEntry::SetDataTable(&tables);
  engine::ComponentRegistry registry;
  engine::RegisterUiComponents(registry);
  game::RegisterLocalizationComponents(registry);
  // Free has a text and the localization component, Plain has the mark instead, and NoText has the
  // component with no text beside it, so starting the scene also covers a component with nothing
  // to localize.
  const std::string prefab = R"({"objects": [{"name": "Labels", "children": [
      {"name": "Free", "components": [{"type": "Text", "text": "FREE"},
                                      {"type": "WorldTextLocalization", "moduleType": "Global"}]},
      {"name": "Plain", "components": [{"type": "Text", "text": "FREE"},
                                       {"type": "TextNotLocalizationMark"}]},
      {"name": "NoText", "components": [{"type": "WorldTextLocalization"}]}]}]})";
  auto loaded = engine::Prefab::Parse(prefab, "labels.json", registry);
  ASSERT_TRUE(loaded.ok()) << "[" << loaded.error.ToString() << "]";
  engine::Scene scene("labels");
  engine::GameObject* root = scene.Instantiate(*loaded.prefab, nullptr);
  ASSERT_NE(root, nullptr);
  scene.Update(0.0f);  // components start before their first update
  auto text = [root](const char* child) {
    return root->transform()->Find(child)->gameObject()->GetComponent<engine::Text>()->text();
  };
  EXPECT_EQ(text("Free"), "GRATUIT");
  EXPECT_EQ(text("Plain"), "FREE");

  // A later language change leaves an already localized text alone.
  tables.DTLocalization()->SelectLanguage(Language::German);
  // SelectLanguage switched the lookup itself to German. The update gives the component a chance
  // to react, and the text stays French because it was set once at start.
  scene.Update(0.0f);
  EXPECT_EQ(text("Free"), "GRATUIT");

  // A bad module name is a load error naming the field.
  auto broken = engine::Prefab::Parse(
      R"({"objects": [{"name": "X", "components": [
          {"type": "WorldTextLocalization", "moduleType": "Nowhere"}]}]})",
      "broken.json", registry);
  EXPECT_FALSE(broken.prefab);
  EXPECT_THAT(broken.error.ToString(), HasSubstr("moduleType"));
  // GameEntry holds a pointer to a fixture member that ends with this test, so it is cleared
  // before tables is destroyed.
  game::GameEntry::SetDataTable(nullptr);
}

}  // namespace
