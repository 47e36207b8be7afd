/*
 * Holds the generated ConfigPB::Table classes against one reference encoding of the config tables,
 * from two sides. The first test parses the bytes, compares values through the accessors and
 * demands that serialising gives the same bytes back. The second leaves the generated classes out
 * and looks up fields in the raw bytes by number through ExpectOnWire. Each test reads the fixture
 * itself, so they share no state and can run in either order. The expected values appear in both
 * tests, so a change to the fixture has to be carried into both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "PbDataTable.pb.h"
#include "ProtoTestUtil.h"

using ::testing::ElementsAre;
using namespace prototest;

namespace {

// A failed parse is reported with EXPECT, which cannot abort the caller, so the table is still
// returned with whatever was read. The size assertions in the test then stop it before a missing
// row is indexed.
ConfigPB::Table ParseFixture(const std::string& bytes) {
  ConfigPB::Table table;
  EXPECT_TRUE(table.ParseFromString(bytes)) << "generated classes reject protoc's encoding";
  return table;
}

}  // namespace

// protoc encodes the text fixture from the schema source; the generated classes must read it
// back to the same values and write exactly the same bytes.
TEST(DataTableSchema, ReadsAndRewritesTheReferenceEncoding) {
  // The original bytes stay alive to the end of the test because the last check compares the
  // rewritten table with them.
  const std::string bytes = ReadEncodedFixture("table");
  const ConfigPB::Table table = ParseFixture(bytes);

  // Row counts use ASSERT because indexing a repeated field past its size is invalid; a wrong
  // count has to end the test before the accessors below run. Two rows here also show that list
  // order survives the parse.
  ASSERT_EQ(table.activelanguage_size(), 2);
  EXPECT_EQ(table.activelanguage(0).language(), "English");
  EXPECT_EQ(table.activelanguage(1).language(), "German");

  // Accessors are the schema's field names in lower case, so spellings such as advareaunlockcoset
  // and moneyscalue follow the schema and change only with it.
  ASSERT_EQ(table.areainfo_size(), 1);
  const ConfigPB::AreaInfo& area = table.areainfo(0);
  EXPECT_EQ(area.areaid(), 3);
  EXPECT_EQ(area.desc(), "harbour");
  EXPECT_EQ(area.norareaunlockcost(), 30);
  EXPECT_EQ(area.advareaunlockcoset(), 5000);
  EXPECT_EQ(area.moneyscalue(), 2);
  EXPECT_EQ(area.coffeepath(), "Assets/Res/EntityRes/Coffee");
  EXPECT_EQ(area.carrystaffpath(), "Assets/Res/EntityRes/CarryStaff");
  EXPECT_EQ(area.advcarrystaffpath(), "Assets/Res/EntityRes/AdvCarryStaff");
  EXPECT_EQ(area.makerstaffpath(), "Assets/Res/EntityRes/MakerStaff");
  EXPECT_EQ(area.carrycoffeestaffpath(), "Assets/Res/EntityRes/CoffeeStaff");
  EXPECT_EQ(area.securityguardpath(), "guard");
  EXPECT_EQ(area.meetingstaffpath(), "meeting");
  EXPECT_EQ(area.cedstaffpath(), "ced");

  ASSERT_EQ(table.areapos_size(), 1);
  const ConfigPB::AreaPos& pos = table.areapos(0);
  EXPECT_EQ(pos.posid(), 1002);
  EXPECT_EQ(pos.desc(), "second handler");
  EXPECT_EQ(pos.areaid(), 1);
  EXPECT_EQ(pos.unlocktip(), "tip_handler");
  EXPECT_EQ(pos.dependposid(), 1001);
  // The leading 0 must survive: proto3 leaves out a singular field at zero, but a zero inside a
  // repeated field is an element and is written. Losing it would turn {0, 350} into {350} and
  // shift the index of the remaining cost.
  EXPECT_THAT(pos.unlockcost(), ElementsAre(0, 350));
  EXPECT_EQ(pos.pitchspeed(), 1500);
  // Enum fields are compared by symbol here and by number in the wire test, where Money is 2 and
  // AdvItem is 1. Together the two checks pin the name to its number, so renumbering the enum
  // cannot pass unnoticed.
  EXPECT_EQ(pos.pitchproptype(), ConfigPB::Money);
  EXPECT_EQ(pos.pitchpropcount(), 2);
  EXPECT_EQ(pos.pitchmoneysinglevalue(), 15);
  EXPECT_EQ(pos.pitchcosttype(), ConfigPB::AdvItem);
  EXPECT_EQ(pos.pitchcostcount(), 3);
  EXPECT_THAT(pos.overlaymax(), ElementsAre(10, 20));
  EXPECT_THAT(pos.outxyz(), ElementsAre(2, 3, 4));
  EXPECT_TRUE(pos.isinadvarea());
  EXPECT_EQ(pos.belazyinterval(), 45000);
  // The one negative number in the fixture; it takes the sign-extended ten-byte form that the wire
  // test expects as minusOne.
  EXPECT_EQ(pos.coffeeinterval(), -1);

  ASSERT_EQ(table.buff_size(), 1);
  const ConfigPB::Buff& buff = table.buff(0);
  EXPECT_EQ(buff.buffid(), 301);
  EXPECT_EQ(buff.areaid(), 2);
  EXPECT_EQ(buff.effecttype(), ConfigPB::BuffEffectCoffeeCapacity);
  EXPECT_EQ(buff.bufflevel(), 4);
  EXPECT_EQ(buff.buffvalue(), 12);
  EXPECT_EQ(buff.cost(), 9000);

  ASSERT_EQ(table.item_size(), 1);
  const ConfigPB::Item& item = table.item(0);
  EXPECT_EQ(item.areaid(), 1);
  EXPECT_EQ(item.itemtype(), ConfigPB::AdvItem);
  EXPECT_EQ(item.meshassetpath(), "artres/box.obj");
  EXPECT_EQ(item.normaterialassetpath(), "artres/box_low.json");
  EXPECT_EQ(item.advmaterialassetpath(), "artres/box.json");
  // 0.5, 0.25 and 0.125 are exact in binary, so exact comparison works without a tolerance. A
  // value such as 0.1 would need an f suffix on the expected side to compare equal.
  EXPECT_THAT(item.size(), ElementsAre(0.5f, 0.25f, 0.125f));

  ASSERT_EQ(table.itemstack_size(), 1);
  const ConfigPB::ItemStack& stack = table.itemstack(0);
  EXPECT_EQ(stack.area(), 1);
  EXPECT_EQ(stack.bufflevel(), 2);
  EXPECT_EQ(stack.normax(), 12);
  EXPECT_EQ(stack.advmax(), 6);
  EXPECT_EQ(stack.norspace(), 1);
  EXPECT_EQ(stack.advspace(), 2);

  ASSERT_EQ(table.localization_size(), 1);
  const ConfigPB::Localization& text = table.localization(0);
  EXPECT_EQ(text.moduletype(), ConfigPB::HrUpgrade3);
  EXPECT_EQ(text.key(), "hire_more");
  // Gathering the columns lets one matcher check them all in order, and a failure names the index
  // that differs. The order follows field numbers 3 to 17, so two swapped languages show up as two
  // wrong elements. A new language needs an entry here, in the matcher below and in the wire
  // cases.
  const std::string columns[] = {text.chinesesimplified(),
                                 text.english(),
                                 text.german(),
                                 text.french(),
                                 text.italian(),
                                 text.chinesetraditional(),
                                 text.thai(),
                                 text.korean(),
                                 text.japanese(),
                                 text.dutch(),
                                 text.spanish(),
                                 text.portuguese(),
                                 text.polish(),
                                 text.ukrainian(),
                                 text.russian()};
  EXPECT_THAT(columns, ElementsAre("zh-Hans", "Hire more", "de", "fr", "it", "zh-Hant", "th", "ko",
                                   "ja", "nl", "es", "pt", "pl", "uk", "ru"));

  ASSERT_EQ(table.player_size(), 1);
  EXPECT_EQ(table.player(0).key(), "MoveSpeed");
  EXPECT_EQ(table.player(0).value(), "450");

  ASSERT_EQ(table.sound_size(), 1);
  const ConfigPB::Sound& sound = table.sound(0);
  EXPECT_EQ(sound.id(), 7);
  EXPECT_EQ(sound.assetpath(), "Sounds/coin.wav");
  EXPECT_TRUE(sound.ismusic());
  EXPECT_TRUE(sound.isloop());
  // 0.75, 1.0 and 32.5 are also exact floats, so EXPECT_EQ is enough.
  EXPECT_EQ(sound.volume(), 0.75f);
  EXPECT_EQ(sound.spatialblend(), 1.0f);
  EXPECT_EQ(sound.maxdistance(), 32.5f);

  // These constants do not occur as values in the fixture, so the round trip says nothing about
  // them and they are pinned directly. ItemMax also sizes arrays with one slot per item type, so a
  // new type changes those arrays too.
  EXPECT_EQ(ConfigPB::Max, 12);
  EXPECT_EQ(ConfigPB::ItemMax, 3);
  EXPECT_EQ(ConfigPB::BuffEffectCollectCoins, 10);

  // Byte equality alone would miss a field the classes do not know, since unknown fields are kept
  // and written back. The value checks above close that gap for the fields they name.
  EXPECT_EQ(table.SerializeAsString(), bytes);
}

// Field numbers, wire types and encodings held against the raw bytes, independently of the
// schema: a renumbered field or a changed type fails here.
TEST(DataTableSchema, EveryFieldSitsAtItsNumberOnTheWire) {
  const std::string bytes = ReadEncodedFixture("table");
  // The reader rebuilds all 64 bits of a varint, so the expected value is all ones and not
  // 0xffffffff.
  const uint64_t minusOne = ~uint64_t{0};  // int32 -1 is sign-extended to ten bytes
  // Each path starts at the root: {3, 6} means field 3 of Table, an AreaPos row, then field 6
  // inside that row. The lookup takes the first match at each level, so of the two languages only
  // "English" is reached. Enums and bools appear as plain varints. Singular values must be
  // non-zero, because proto3 does not write a zero and the lookup would find nothing; the 0 in
  // UnLockCost is fine as it sits in a packed list.
  const WireCase cases[] = {
      LenAt("ActiveLanguage.Language", {1, 1}, "English"),
      VarintAt("AreaInfo.AreaID", {2, 1}, 3),
      LenAt("AreaInfo.Desc", {2, 2}, "harbour"),
      VarintAt("AreaInfo.NorAreaUnLockCost", {2, 3}, 30),
      VarintAt("AreaInfo.AdvAreaUnLockCoset", {2, 4}, 5000),
      VarintAt("AreaInfo.MoneyScalue", {2, 5}, 2),
      LenAt("AreaInfo.CoffeePath", {2, 6}, "Assets/Res/EntityRes/Coffee"),
      LenAt("AreaInfo.CarryStaffPath", {2, 7}, "Assets/Res/EntityRes/CarryStaff"),
      LenAt("AreaInfo.AdvCarryStaffPath", {2, 8}, "Assets/Res/EntityRes/AdvCarryStaff"),
      LenAt("AreaInfo.MakerStaffPath", {2, 9}, "Assets/Res/EntityRes/MakerStaff"),
      LenAt("AreaInfo.CarryCoffeeStaffPath", {2, 10}, "Assets/Res/EntityRes/CoffeeStaff"),
      LenAt("AreaInfo.SecurityGuardPath", {2, 11}, "guard"),
      LenAt("AreaInfo.MeetingStaffPath", {2, 12}, "meeting"),
      LenAt("AreaInfo.CedStaffPath", {2, 13}, "ced"),
      VarintAt("AreaPos.PosID", {3, 1}, 1002),
      LenAt("AreaPos.Desc", {3, 2}, "second handler"),
      VarintAt("AreaPos.AreaID", {3, 3}, 1),
      LenAt("AreaPos.UnlockTip", {3, 4}, "tip_handler"),
      VarintAt("AreaPos.DependPosId", {3, 5}, 1001),
      LenAt("AreaPos.UnLockCost", {3, 6}, PackedVarints({0, 350})),
      VarintAt("AreaPos.PitchSpeed", {3, 7}, 1500),
      VarintAt("AreaPos.PitchPropType", {3, 8}, 2),
      VarintAt("AreaPos.PitchPropCount", {3, 9}, 2),
      VarintAt("AreaPos.PitchMoneySingleValue", {3, 10}, 15),
      VarintAt("AreaPos.PitchCostType", {3, 11}, 1),
      VarintAt("AreaPos.PitchCostCount", {3, 12}, 3),
      LenAt("AreaPos.OverlayMax", {3, 13}, PackedVarints({10, 20})),
      LenAt("AreaPos.OutXYZ", {3, 14}, PackedVarints({2, 3, 4})),
      VarintAt("AreaPos.IsInAdvArea", {3, 15}, 1),
      VarintAt("AreaPos.BelazyInterval", {3, 16}, 45000),
      VarintAt("AreaPos.CoffeeInterval", {3, 17}, minusOne),
      VarintAt("Buff.BuffID", {4, 1}, 301),
      VarintAt("Buff.AreaID", {4, 2}, 2),
      VarintAt("Buff.EffectType", {4, 3}, 9),
      VarintAt("Buff.BuffLevel", {4, 4}, 4),
      VarintAt("Buff.BuffValue", {4, 5}, 12),
      VarintAt("Buff.Cost", {4, 6}, 9000),
      VarintAt("Item.areaID", {5, 1}, 1),
      VarintAt("Item.itemType", {5, 2}, 1),
      LenAt("Item.MeshAssetPath", {5, 3}, "artres/box.obj"),
      LenAt("Item.NorMaterialAssetPath", {5, 4}, "artres/box_low.json"),
      LenAt("Item.AdvMaterialAssetPath", {5, 5}, "artres/box.json"),
      LenAt("Item.Size", {5, 6}, PackedFloats({0.5f, 0.25f, 0.125f})),
      VarintAt("ItemStack.Area", {6, 1}, 1),
      VarintAt("ItemStack.BuffLevel", {6, 2}, 2),
      VarintAt("ItemStack.NorMax", {6, 3}, 12),
      VarintAt("ItemStack.AdvMax", {6, 4}, 6),
      VarintAt("ItemStack.NorSpace", {6, 5}, 1),
      VarintAt("ItemStack.AdvSpace", {6, 6}, 2),
      VarintAt("Localization.ModuleType", {7, 1}, 9),
      LenAt("Localization.Key", {7, 2}, "hire_more"),
      LenAt("Localization.ChineseSimplified", {7, 3}, "zh-Hans"),
      LenAt("Localization.English", {7, 4}, "Hire more"),
      LenAt("Localization.German", {7, 5}, "de"),
      LenAt("Localization.French", {7, 6}, "fr"),
      LenAt("Localization.Italian", {7, 7}, "it"),
      LenAt("Localization.ChineseTraditional", {7, 8}, "zh-Hant"),
      LenAt("Localization.Thai", {7, 9}, "th"),
      LenAt("Localization.Korean", {7, 10}, "ko"),
      LenAt("Localization.Japanese", {7, 11}, "ja"),
      LenAt("Localization.Dutch", {7, 12}, "nl"),
      LenAt("Localization.Spanish", {7, 13}, "es"),
      LenAt("Localization.Portuguese", {7, 14}, "pt"),
      LenAt("Localization.Polish", {7, 15}, "pl"),
      LenAt("Localization.Ukrainian", {7, 16}, "uk"),
      LenAt("Localization.Russian", {7, 17}, "ru"),
      LenAt("Player.Key", {8, 1}, "MoveSpeed"),
      LenAt("Player.Value", {8, 2}, "450"),
      VarintAt("Sound.Id", {9, 1}, 7),
      LenAt("Sound.AssetPath", {9, 2}, "Sounds/coin.wav"),
      VarintAt("Sound.IsMusic", {9, 3}, 1),
      VarintAt("Sound.IsLoop", {9, 4}, 1),
      Fixed32At("Sound.Volume", {9, 5}, 0.75f),
      Fixed32At("Sound.SpatialBlend", {9, 6}, 1.0f),
      Fixed32At("Sound.MaxDistance", {9, 7}, 32.5f),
  };
  // ExpectOnWire asserts inside its own function, so a missing field ends only that call and the
  // remaining cases still run.
  for (const WireCase& expected : cases) ExpectOnWire(bytes, expected);
}
