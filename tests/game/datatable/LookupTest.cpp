/*
 * Checks the table lookups one at a time, each built from a small ConfigPB table that the test
 * fills by hand, and then the form table read from JSON. A test adds rows, constructs the lookup
 * from the repeated field and reads it back by id, by area with type or level, or by name. DTBuff
 * and DTAreaInfo return the table's own rows, so the table has to outlive them. Absent and
 * duplicate keys in the keyed lookups throw DataTableError, whereas GetRow and
 * UIFormCfgAsset::Find answer an absent key with a null pointer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ShippedTable.h"
#include "game/datatable/DTActiveLanguage.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTItemStack.h"
#include "game/datatable/DTPlayer.h"
#include "game/datatable/DataTableError.h"
#include "game/datatable/DataTableExtension.h"
#include "game/datatable/UIFormCfgAsset.h"
#include "game/datatable/UIFormNameConst.h"

using game::DataTableError;
using ::testing::HasSubstr;
using Key = game::DTPlayer::DTPlayerValueKey;

namespace {

ConfigPB::Buff* AddBuff(ConfigPB::Table& t, int id, int area, ConfigPB::BuffEffectType effect,
                        int level, int value) {
  ConfigPB::Buff* b = t.add_buff();
  b->set_buffid(id);
  b->set_areaid(area);
  b->set_effecttype(effect);
  b->set_bufflevel(level);
  b->set_buffvalue(value);
  return b;
}

// Tracks interleaved in the file: levels are list positions of each track.
TEST(DTBuffTest, TracksKeepFileOrderAndIndexByLevel) {
  ConfigPB::Table t;
  AddBuff(t, 10, 0, ConfigPB::BuffEffectVending, 0, 5);
  AddBuff(t, 20, 0, ConfigPB::BuffEffectLeadingCollect, 0, 300);
  AddBuff(t, 11, 0, ConfigPB::BuffEffectVending, 1, 7);
  AddBuff(t, 30, 1, ConfigPB::BuffEffectVending, 0, 50);
  AddBuff(t, 12, 0, ConfigPB::BuffEffectVending, 2, 9);
  AddBuff(t, 13, 0, ConfigPB::BuffEffectVending, 3, 12);
  game::DTBuff buffs(t.buff());

  // The vending rows of area 0 sit at file positions 0, 2, 4 and 5. They become list positions 0
  // to 3, so level 3 is buff 13 with value 12, and the area 1 row at position 3 stays out of the
  // track.
  const auto& track = buffs.GetBuffAllLevel(0, ConfigPB::BuffEffectVending);
  ASSERT_EQ(track.size(), 4u);
  EXPECT_EQ(track[0]->buffid(), 10);
  EXPECT_EQ(track[1]->buffid(), 11);
  EXPECT_EQ(buffs.GetBuff(0, ConfigPB::BuffEffectVending, 3).buffvalue(), 12);
  EXPECT_EQ(buffs.GetBuff(1, ConfigPB::BuffEffectVending, 0).buffvalue(), 50);
  EXPECT_EQ(buffs.GetBuff(20).effecttype(), ConfigPB::BuffEffectLeadingCollect);
  // The lookups hold the rows themselves.
  EXPECT_EQ(&buffs.GetBuff(13), &t.buff(5));
  EXPECT_EQ(game::DTBuff::Instance(), &buffs);
}

TEST(DTBuffTest, AbsentKeysThrow) {
  ConfigPB::Table t;
  AddBuff(t, 10, 0, ConfigPB::BuffEffectVending, 0, 5);
  AddBuff(t, 11, 0, ConfigPB::BuffEffectVending, 1, 7);
  game::DTBuff buffs(t.buff());
  // The track has levels 0 and 1, so 2 is the first level past its end and -1 lies before its
  // start; both must throw rather than index the list.
  EXPECT_THROW(buffs.GetBuff(0, ConfigPB::BuffEffectVending, 2), DataTableError);
  EXPECT_THROW(buffs.GetBuff(0, ConfigPB::BuffEffectVending, -1), DataTableError);
  EXPECT_THROW(buffs.GetBuffAllLevel(0, ConfigPB::BuffEffectCoffeeYield), DataTableError);
  EXPECT_THROW(buffs.GetBuffAllLevel(3, ConfigPB::BuffEffectVending), DataTableError);
  EXPECT_THROW(buffs.GetBuff(99), DataTableError);
}

TEST(DTBuffTest, DuplicateBuffIdThrowsNamingTheRow) {
  ConfigPB::Table t;
  AddBuff(t, 10, 0, ConfigPB::BuffEffectVending, 0, 5);
  // The rows differ in area, so the shared id 10 is the one thing that can collide. Row index 1 in
  // the message is the later of the two.
  AddBuff(t, 10, 1, ConfigPB::BuffEffectVending, 0, 5);
  try {
    game::DTBuff buffs(t.buff());
    // Reached only if the constructor accepted the duplicate. A try block is used instead of
    // EXPECT_THROW so that the message can be checked too.
    FAIL() << "no throw";
  } catch (const DataTableError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Buff[1].BuffID = 10"));
  }
}

TEST(DTAreaInfoTest, BigAreaCountCountsRowsWhateverTheirIds) {
  ConfigPB::Table t;
  // With ids 0, 5 and 9 a count taken from the highest id would give 10; counting rows gives 3.
  for (int id : {0, 5, 9}) t.add_areainfo()->set_areaid(id);
  game::DTAreaInfo areas(t.areainfo());
  EXPECT_EQ(areas.BigAreaCount(), 3);
  EXPECT_EQ(&areas.GetAreaInfo(5), &t.areainfo(1));
  EXPECT_THROW(areas.GetAreaInfo(1), DataTableError);
  EXPECT_EQ(areas.GetDataTableName(), "DTAreaUnlock");
  // No value at all, unlike DTItem, which answers with an empty list.
  EXPECT_EQ(areas.GetRefResources(), std::nullopt);
  EXPECT_EQ(game::DTAreaInfo::Instance(), &areas);
}

TEST(DTAreaInfoTest, InstanceIsClearedWithTheLookup) {
  ConfigPB::Table t;
  t.add_areainfo()->set_areaid(0);
  { game::DTAreaInfo areas(t.areainfo()); }
  EXPECT_EQ(game::DTAreaInfo::Instance(), nullptr);
}

TEST(DTItemTest, RowsByAreaAndTypeAndAreaCount) {
  ConfigPB::Table t;
  for (int area : {0, 1})
    for (ConfigPB::ItemType type : {ConfigPB::NorItem, ConfigPB::AdvItem, ConfigPB::Money}) {
      ConfigPB::Item* item = t.add_item();
      item->set_areaid(area);
      item->set_itemtype(type);
      // The path spells area and type number, so "mesh11" is area 1 with AdvItem, whose number is
      // 1, and each of the six rows has a path of its own.
      item->set_meshassetpath("mesh" + std::to_string(area) + std::to_string(type));
    }
  game::DTItem items(t.item());
  EXPECT_EQ(items.ItemAreaCount(), 2);
  EXPECT_EQ(items.GetItem(1, ConfigPB::AdvItem).meshassetpath(), "mesh11");
  EXPECT_THROW(items.GetItem(2, ConfigPB::NorItem), DataTableError);
  EXPECT_EQ(items.GetRefResources(), std::vector<std::string>{});

  // Repeats area 0 with NorItem. The field holds pointers to its messages, so adding a row leaves
  // t.item(0) where it is.
  t.add_item()->CopyFrom(t.item(0));
  EXPECT_THROW(game::DTItem again(t.item()), DataTableError);
}

TEST(DTItemStackTest, RowsByAreaAndLevel) {
  ConfigPB::Table t;
  for (int level = 0; level < 3; ++level) {
    ConfigPB::ItemStack* row = t.add_itemstack();
    row->set_area(1);
    row->set_bufflevel(level);
    // NorMax runs 5, 6, 7 for levels 0, 1, 2, which is why level 2 reads 7 and level 3 is absent.
    row->set_normax(5 + level);
  }
  game::DTItemStack stacks(t.itemstack());
  EXPECT_EQ(stacks.GetItemStack(1, 2).normax(), 7);
  EXPECT_THROW(stacks.GetItemStack(1, 3), DataTableError);
  EXPECT_THROW(stacks.GetItemStack(0, 0), DataTableError);

  t.mutable_itemstack(2)->set_bufflevel(0);
  EXPECT_THROW(game::DTItemStack again(t.itemstack()), DataTableError);
}

TEST(DTAreaPosTest, MissingFieldsReadAsZeroAndDuplicatesThrow) {
  ConfigPB::Table t;
  ConfigPB::AreaPos* pos = t.add_areapos();
  pos->set_posid(7);
  pos->set_areaid(0);
  game::DTAreaPos positions(t.areapos());
  // The unset fields read as protobuf defaults: 0, an empty list, an empty text and false. A row
  // may therefore leave them out.
  const ConfigPB::AreaPos& row = positions.GetAreaPos(7);
  EXPECT_EQ(row.dependposid(), 0);  // no dependency
  EXPECT_EQ(row.unlockcost_size(), 0);
  EXPECT_TRUE(row.unlocktip().empty());
  EXPECT_FALSE(row.isinadvarea());
  EXPECT_THROW(positions.GetAreaPos(8), DataTableError);

  t.add_areapos()->set_posid(7);
  EXPECT_THROW(game::DTAreaPos again(t.areapos()), DataTableError);
}

class DTPlayerTest : public ::testing::Test {
 protected:
  // Appends the rows to table and builds a lookup over them. Rows of an earlier call stay in, so a
  // test that builds twice clears the table first. The keys are given as enum values and written
  // by name, the form in which the table holds them.
  std::unique_ptr<game::DTPlayer> Build(std::initializer_list<std::pair<Key, std::string>> rows) {
    for (const auto& [key, value] : rows) {
      ConfigPB::Player* row = table.add_player();
      row->set_key(std::string(game::DTPlayer::KeyName(key)));
      row->set_value(value);
    }
    return std::make_unique<game::DTPlayer>(table.player());
  }
  // Held by the fixture so that it outlives the lookup returned by Build, which was built over its
  // rows.
  ConfigPB::Table table;
};

TEST_F(DTPlayerTest, ReadsValuesByKind) {
  struct Case {
    std::string text;
    std::optional<int32_t> asInt;
    std::optional<float> asTime;
  };
  // GetTime gives a thousandth of the integer: 1500 becomes 1.5 and -250 becomes -0.25. One
  // leading plus is accepted, a space before or letters after the digits are not, and 2147483648
  // is one past the largest int32_t, so it throws instead of wrapping.
  const Case cases[] = {
      {"1500", 1500, 1.5f},
      {"0", 0, 0.0f},
      {"-250", -250, -0.25f},
      {"+7", 7, 0.007f},
      {"2147483647", 2147483647, 2147483.647f},
      {"2147483648", std::nullopt, std::nullopt},  // past 32 bits
      {"1.5", std::nullopt, std::nullopt},
      {" 12", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+-3", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value \"" + c.text + "\"");
    // Without this the second case would add MoneyCreateAniTime again and Build would throw for
    // the duplicate key.
    table.Clear();
    auto player = Build({{Key::MoneyCreateAniTime, c.text}});
    // The text comes back unchanged even when it is not a number: a bad value is refused when read
    // as one, not at construction.
    EXPECT_EQ(player->GetString(Key::MoneyCreateAniTime), c.text);
    if (c.asInt) {
      EXPECT_EQ(player->GetInt(Key::MoneyCreateAniTime), *c.asInt);
      EXPECT_FLOAT_EQ(player->GetTime(Key::MoneyCreateAniTime), *c.asTime);
    } else {
      EXPECT_THROW(player->GetInt(Key::MoneyCreateAniTime), DataTableError);
      EXPECT_THROW(player->GetTime(Key::MoneyCreateAniTime), DataTableError);
    }
  }
}

TEST_F(DTPlayerTest, LongTakesSixtyFourBitsAndMissingKeysThrow) {
  auto player = Build({{Key::InitMoney, "9000000000"}, {Key::EntityPath, "Assets/Res/P"}});
  EXPECT_EQ(player->GetLong(Key::InitMoney), 9000000000LL);
  // 9000000000 is above 2147483647, so the 32-bit reader throws for the value that GetLong
  // returns.
  EXPECT_THROW(player->GetInt(Key::InitMoney), DataTableError);
  EXPECT_EQ(player->GetString(Key::EntityPath), "Assets/Res/P");
  // MoveSpeed was not added. The constructor accepts the gap and the read throws.
  EXPECT_THROW(player->GetString(Key::MoveSpeed), DataTableError);
  EXPECT_EQ(game::DTPlayer::Instance(), player.get());
}

TEST_F(DTPlayerTest, DuplicateKeyThrows) {
  EXPECT_THROW(Build({{Key::MoveSpeed, "1"}, {Key::MoveSpeed, "2"}}), DataTableError);
}

TEST(DTPlayerValueKeyTest, NamesAndNumbersMatchTheSettingsKeys) {
  const std::pair<const char*, int> expected[] = {
      {"EntityPath", 0},
      {"MoveSpeed", 1},
      {"PlayerGiveItemSpeed", 2},
      {"StaffGiveItemSpeed", 3},
      {"InitMoney", 4},
      {"NorItemCreateFlySpeed", 5},
      {"NorItemToCarryFlySpeed", 6},
      {"NorItemToPlayerFlySpeed", 7},
      {"AdvItemToPlayerFlySpeed", 8},
      {"MoneyToPlayerFlySpeed", 9},
      {"MoneyCreateAniTime", 10},
      {"PickUpMoneyInterval", 11},
      {"AdUnlockHrTime", 12},
  };
  // Each name is parsed, compared by number and turned back, so neither renaming nor renumbering
  // one of these keys goes unnoticed.
  for (const auto& [name, number] : expected) {
    const auto key = game::DTPlayer::ParseKey(name);
    ASSERT_TRUE(key) << name;
    EXPECT_EQ(static_cast<int>(*key), number) << name;
    EXPECT_EQ(game::DTPlayer::KeyName(*key), name);
  }
  EXPECT_FALSE(game::DTPlayer::ParseKey("movespeed"));  // exact names only
}

TEST(DTActiveLanguageTest, ComparesEngineNamesCaseSensitively) {
  ConfigPB::Table t;
  t.add_activelanguage()->set_language("English");
  t.add_activelanguage()->set_language("ChineseTraditional");
  game::DTActiveLanguage active(t.activelanguage());
  struct Case {
    std::string name;
    bool active;
  };
  for (const Case& c :
       {Case{"English", true}, Case{"english", false}, Case{"ENGLISH", false},
        Case{"ChineseTraditional", true}, Case{"ChineseSimplified", false}, Case{"", false}})
    EXPECT_EQ(active.CheckLanguageActive(c.name), c.active) << c.name;
  EXPECT_TRUE(active.CheckLanguageActive(engine::Language::ChineseTraditional));
  EXPECT_FALSE(active.CheckLanguageActive(engine::Language::French));
}

TEST(DataTableExtensionTest, GetRowReturnsTheFirstRowWithTheId) {
  ConfigPB::Table t;
  // Id 104 appears twice, with "a" before "c". GetRow takes "a" and does not treat the repeat as
  // an error.
  for (auto [id, path] : {std::pair{104, "a"}, std::pair{103, "b"}, std::pair{104, "c"}}) {
    ConfigPB::Sound* s = t.add_sound();
    s->set_id(id);
    s->set_assetpath(path);
  }
  ASSERT_NE(game::DataTableExtension::GetRow(t.sound(), 104), nullptr);
  EXPECT_EQ(game::DataTableExtension::GetRow(t.sound(), 104)->assetpath(), "a");
  EXPECT_EQ(game::DataTableExtension::GetRow(t.sound(), 103)->assetpath(), "b");
  EXPECT_EQ(game::DataTableExtension::GetRow(t.sound(), 105), nullptr);
}

TEST(UIFormCfgAssetTest, FindMatchesNamesExactly) {
  std::string error;
  const auto asset = game::UIFormCfgAsset::FromJson(nlohmann::json::parse(R"({"uiFormCfgs": [
        {"AssetName": "UIMain", "AssetPath": "Assets/Res/UI/UIMain", "UIGroupName": "Bottom"},
        {"AssetName": "show_msg", "AssetPath": "Assets/Res/UI/show_msg", "UIGroupName": "Top",
         "AllowMultiInstance": true, "PauseCoveredUIForm": true}]})"),
                                                    "forms.json", &error);
  ASSERT_TRUE(asset) << error;
  ASSERT_NE(asset->Find("UIMain"), nullptr);
  EXPECT_EQ(asset->Find("UIMain")->UIGroupName, "Bottom");
  EXPECT_FALSE(asset->Find("UIMain")->AllowMultiInstance);
  EXPECT_EQ(asset->Find("uimain"), nullptr);
  // A trailing space is enough to miss: names are not trimmed.
  EXPECT_EQ(asset->Find("UIMain "), nullptr);
  ASSERT_NE(asset->Find("show_msg"), nullptr);
  EXPECT_TRUE(asset->Find("show_msg")->AllowMultiInstance);
  EXPECT_TRUE(asset->Find("show_msg")->PauseCoveredUIForm);
}

TEST(UIFormCfgAssetTest, BadEntriesAreNamedWithSourceIndexAndField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // The messages give source, entry index and field, then the value unless the field is missing,
  // then the reason. In the last case the second entry is the one reported, with the place of the
  // first in brackets.
  const Case cases[] = {
      {R"({"forms": []})", "forms.json: expected an object with the list \"uiFormCfgs\""},
      {R"({"uiFormCfgs": [3]})", "forms.json: uiFormCfgs[0] = 3: expected an object"},
      {R"({"uiFormCfgs": [{"AssetPath": "p", "UIGroupName": "g"}]})",
       "forms.json: uiFormCfgs[0].AssetName: missing"},
      {R"({"uiFormCfgs": [{"AssetName": "A", "AssetPath": "", "UIGroupName": "g"}]})",
       "forms.json: uiFormCfgs[0].AssetPath = \"\": expected a non-empty text"},
      {R"({"uiFormCfgs": [{"AssetName": "A", "AssetPath": "p", "UIGroupName": "g",
            "AllowMultiInstance": "yes"}]})",
       "forms.json: uiFormCfgs[0].AllowMultiInstance = \"yes\": expected true or false"},
      {R"({"uiFormCfgs": [{"AssetName": "A", "AssetPath": "p", "UIGroupName": "g"},
                          {"AssetName": "A", "AssetPath": "q", "UIGroupName": "g"}]})",
       "forms.json: uiFormCfgs[1].AssetName = \"A\": listed twice (first at uiFormCfgs[0])"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(
        game::UIFormCfgAsset::FromJson(nlohmann::json::parse(c.json), "forms.json", &error))
        << c.json;
    EXPECT_THAT(error, HasSubstr(c.expected));
  }
}

// The shipped form table opens every form the game and its scripts name, in the groups the
// game relies on (the interstitial pacing watches "Middle").
TEST(UIFormCfgAssetTest, ShippedFormTableHasEveryForm) {
  // Read from the source tree, not from a temporary content root, so the shipped file itself is
  // what is checked.
  std::ifstream in(datatabletest::SourceDir() / "content" / "Setting" / "UIFormCfg.json");
  ASSERT_TRUE(in);
  std::string error;
  const auto asset =
      game::UIFormCfgAsset::FromJson(nlohmann::json::parse(in), "UIFormCfg.json", &error);
  ASSERT_TRUE(asset) << error;
  for (std::string_view name : game::UIFormNameConst::All)
    EXPECT_NE(asset->Find(name), nullptr) << name;
  EXPECT_EQ(asset->Find(game::UIFormNameConst::UIMain)->UIGroupName, "Bottom");
  for (std::string_view name :
       {game::UIFormNameConst::HelperUpgrades, game::UIFormNameConst::Lead_Upgrades,
        game::UIFormNameConst::CoffeeUpgrade, game::UIFormNameConst::VendingUpgrade,
        game::UIFormNameConst::event_lock_play, game::UIFormNameConst::ask_buy_noads})
    EXPECT_EQ(asset->Find(name)->UIGroupName, "Middle") << name;
  EXPECT_TRUE(asset->Find(game::UIFormNameConst::show_msg)->AllowMultiInstance);
}

}  // namespace
