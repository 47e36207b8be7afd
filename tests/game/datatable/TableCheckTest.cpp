/*
 * Damages copies of the shipped table and reads what TableCheck reports about them. Each case
 * holds a function that breaks its copy and returns the start of the line it expects, so that row
 * indexes and values come from the damaged table itself. Lines() turns the violations into text
 * and HasLine() looks for that start together with a part of the rule. Further tests check the
 * asset files, several faults at once, and the pacing of the shipped upgrade tracks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ShippedTable.h"
#include "game/datatable/TableCheck.h"

using ::testing::IsEmpty;

namespace {

std::vector<std::string> Lines(const ConfigPB::Table& table) {
  std::vector<std::string> lines;
  for (const game::TableViolation& v : game::TableCheck::Run(table)) lines.push_back(v.ToString());
  return lines;
}

// True if one line both begins with start and contains part. rfind(start, 0) can match at position
// 0 alone, so it is a prefix test. Both conditions are tested on the same line, so two unrelated
// violations cannot add up to a match.
bool HasLine(const std::vector<std::string>& lines, const std::string& start,
             const std::string& part) {
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos) return true;
  return false;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// Row positions in the shipped table, found by content so the cases survive new rows.
int BuffRow(const ConfigPB::Table& t, int area, ConfigPB::BuffEffectType effect, int level) {
  for (int i = 0; i < t.buff_size(); ++i)
    if (t.buff(i).areaid() == area && t.buff(i).effecttype() == effect &&
        t.buff(i).bufflevel() == level)
      return i;
  // With no match the failure is recorded and 0 returned, so the caller goes on with an ordinary
  // index and the test still fails. The other row finders do the same.
  ADD_FAILURE() << "no buff row " << area << "/" << effect << "/" << level;
  return 0;
}
int TrackLength(const ConfigPB::Table& t, int area, ConfigPB::BuffEffectType effect) {
  int n = 0;
  // Each comparison adds 1 or 0, so the sum is the number of levels; with levels counted from 0
  // the last one is n - 1.
  for (const ConfigPB::Buff& b : t.buff()) n += b.areaid() == area && b.effecttype() == effect;
  return n;
}
int ItemRow(const ConfigPB::Table& t, int area, ConfigPB::ItemType type) {
  for (int i = 0; i < t.item_size(); ++i)
    if (t.item(i).areaid() == area && t.item(i).itemtype() == type) return i;
  ADD_FAILURE() << "no item row";
  return 0;
}
int StackRow(const ConfigPB::Table& t, int area, int level) {
  for (int i = 0; i < t.itemstack_size(); ++i)
    if (t.itemstack(i).area() == area && t.itemstack(i).bufflevel() == level) return i;
  ADD_FAILURE() << "no item stack row";
  return 0;
}
int PlayerRow(const ConfigPB::Table& t, const std::string& key) {
  for (int i = 0; i < t.player_size(); ++i)
    if (t.player(i).key() == key) return i;
  ADD_FAILURE() << "no player row " << key;
  return 0;
}
int LocRow(const ConfigPB::Table& t, ConfigPB::LocalizationModuleType module,
           const std::string& key) {
  for (int i = 0; i < t.localization_size(); ++i)
    if (t.localization(i).moduletype() == module && t.localization(i).key() == key) return i;
  ADD_FAILURE() << "no localization row " << key;
  return 0;
}
template <typename T, typename Pred>
void RemoveIf(google::protobuf::RepeatedPtrField<T>* rows, Pred pred) {
  // Runs from the back, since deleting row i moves the later rows down by one; going forward would
  // skip the row after each deleted one.
  for (int i = rows->size() - 1; i >= 0; --i)
    if (pred(rows->Get(i))) rows->DeleteSubrange(i, 1);
}
// Builds the start of a violation line: At("Buff", 3, "Cost = 0") gives "Buff[3].Cost = 0".
std::string At(const char* kind, int row, const std::string& rest) {
  return std::string(kind) + "[" + std::to_string(row) + "]." + rest;
}

class TableCheckTest : public ::testing::Test {
 protected:
  // Compiled anew for each test, as gtest creates the fixture per test. Tests damage a copy, so
  // shipped stays the valid baseline.
  ConfigPB::Table shipped = datatabletest::ShippedTable();
};

// The baseline for the cases below: if the shipped table already had violations, a damaged copy
// could match a line that its damage did not cause.
TEST_F(TableCheckTest, ShippedTablePasses) {
  EXPECT_THAT(Lines(shipped), IsEmpty());
}

// Each case breaks one rule of a copy of the shipped table; the check must name the row kind,
// row index, field and value of the fault, and what rule it breaks.
TEST_F(TableCheckTest, NamesEveryBrokenRule) {
  using T = ConfigPB::Table;
  struct Case {
    const char* name;
    // Breaks the table; returns the expected start of the line ("Kind[i].Field = value").
    std::function<std::string(T&)> damage;
    std::string rule;  // a part of the line after the value
  };
  const Case cases[] = {
      {"area id gap",
       [](T& t) {
         // Three areas take the ids 0, 1 and 2, so a 3 in the last row leaves 2 missing.
         t.mutable_areainfo(2)->set_areaid(3);
         return At("AreaInfo", 2, "AreaID = 3");
       },
       "area ids must run 0..2 without gaps"},
      {"area id twice",
       [](T& t) {
         t.mutable_areainfo(2)->set_areaid(1);
         return At("AreaInfo", 2, "AreaID = 1");
       },
       "listed twice (first at AreaInfo[1])"},
      {"no areas",
       [](T& t) {
         t.clear_areainfo();
         return std::string("AreaInfo.AreaID = (none)");
       },
       "no area"},
      {"area without its advanced item",
       [](T& t) {
         // The missing row cannot be pointed at, so the line names the area instead of a row
         // index.
         t.mutable_item()->DeleteSubrange(ItemRow(t, 1, ConfigPB::AdvItem), 1);
         return std::string("Item.areaID = 1");
       },
       "area has no AdvItem row"},
      {"item type twice in an area",
       [](T& t) {
         // The row number is taken before the change, since ItemRow would no longer find a Money
         // row in area 2 afterwards.
         const int row = ItemRow(t, 2, ConfigPB::Money);
         t.mutable_item(row)->set_itemtype(ConfigPB::NorItem);
         return At("Item", row, "itemType = NorItem");
       },
       "area 2 lists this type twice"},
      {"item type ItemMax",
       [](T& t) {
         t.mutable_item(0)->set_itemtype(ConfigPB::ItemMax);
         return At("Item", 0, "itemType = ItemMax");
       },
       "must be NorItem, AdvItem or Money"},
      {"item area without AreaInfo",
       [](T& t) {
         // Areas run 0..2, so 3 is the first without a row. The copy goes to the end and leaves
         // the items of the real areas in place.
         t.add_item()->CopyFrom(t.item(0));
         t.mutable_item(t.item_size() - 1)->set_areaid(3);
         return At("Item", t.item_size() - 1, "areaID = 3");
       },
       "no AreaInfo row has this area"},
      {"item size short",
       [](T& t) {
         t.mutable_item(1)->clear_size();
         t.mutable_item(1)->add_size(0.5f);
         t.mutable_item(1)->add_size(0.25f);
         return At("Item", 1, "Size = [0.5, 0.25]");
       },
       "needs 3 elements"},
      {"item without mesh",
       [](T& t) {
         t.mutable_item(3)->clear_meshassetpath();
         return At("Item", 3, "MeshAssetPath = \"\"");
       },
       "no mesh asset"},
      {"position id twice",
       [](T& t) {
         t.mutable_areapos(1)->set_posid(t.areapos(0).posid());
         return At("AreaPos", 1, "PosID = " + std::to_string(t.areapos(0).posid()));
       },
       "listed twice (first at AreaPos[0])"},
      {"position id 0",
       [](T& t) {
         // 0 is what DependPosId uses for no dependency, so it cannot also be an id.
         t.mutable_areapos(0)->set_posid(0);
         return At("AreaPos", 0, "PosID = 0");
       },
       "position ids start at 1"},
      {"position in no area",
       [](T& t) {
         t.mutable_areapos(0)->set_areaid(7);
         return At("AreaPos", 0, "AreaID = 7");
       },
       "no AreaInfo row has this area"},
      {"dependency on a missing position",
       [](T& t) {
         t.mutable_areapos(2)->set_dependposid(999);
         return At("AreaPos", 2, "DependPosId = 999");
       },
       "no AreaPos row has this PosID"},
      {"dependency loop",
       [](T& t) {
         // The last position depends on an earlier one; close the loop from there.
         const ConfigPB::AreaPos& last = t.areapos(t.areapos_size() - 1);
         // The loop needs an existing dependency to close. With none, last.dependposid() would be
         // 0 and the search below would have no real position to turn back. Afterwards the two
         // positions depend on each other.
         EXPECT_NE(last.dependposid(), 0);
         for (ConfigPB::AreaPos& pos : *t.mutable_areapos())
           if (pos.posid() == last.dependposid()) pos.set_dependposid(last.posid());
         return At("AreaPos", t.areapos_size() - 1,
                   "DependPosId = " + std::to_string(last.dependposid()));
       },
       "loops back"},
      {"unlock tip without text",
       [](T& t) {
         t.mutable_areapos(0)->set_unlocktip("TipNobodyWrote");
         return At("AreaPos", 0, "UnlockTip = \"TipNobodyWrote\"");
       },
       "no Localization key of this name in module Global"},
      {"unlock cost with three elements",
       [](T& t) {
         // Appends to the row's own list, so the expected [0, 10, 20] holds as long as the first
         // shipped position has no unlock cost.
         for (int v : {0, 10, 20}) t.mutable_areapos(0)->add_unlockcost(v);
         return At("AreaPos", 0, "UnLockCost = [0, 10, 20]");
       },
       "at most two elements"},
      {"output grid of two sizes",
       [](T& t) {
         t.mutable_areapos(0)->clear_outxyz();
         t.mutable_areapos(0)->add_outxyz(2);
         t.mutable_areapos(0)->add_outxyz(5);
         return At("AreaPos", 0, "OutXYZ = [2, 5]");
       },
       "three elements"},
      {"buff id twice",
       [](T& t) {
         t.mutable_buff(1)->set_buffid(t.buff(0).buffid());
         return At("Buff", 1, "BuffID = " + std::to_string(t.buff(0).buffid()));
       },
       "listed twice (first at Buff[0])"},
      {"buff level gap",
       [](T& t) {
         // Levels of a track must count up from 0 in file order. Turning level 2 into 3 makes the
         // check meet 3 where it expects 2.
         const int row = BuffRow(t, 1, ConfigPB::BuffEffectVending, 2);
         t.mutable_buff(row)->set_bufflevel(3);
         return At("Buff", row, "BuffLevel = 3");
       },
       "track (area 1, BuffEffectVending) expects level 2 here"},
      {"buff levels not from 0",
       [](T& t) {
         const int row = BuffRow(t, 0, ConfigPB::BuffEffectWorkersHire, 0);
         t.mutable_buff(row)->set_bufflevel(1);
         return At("Buff", row, "BuffLevel = 1");
       },
       "expects level 0 here"},
      {"last level with a price",
       [](T& t) {
         // Cost 0 marks the last level of a track. This case puts a price on that level; the next
         // one does the reverse and sets Cost 0 at level 1, which ends its track too soon.
         const int last = TrackLength(t, 2, ConfigPB::BuffEffectCoffeeYield) - 1;
         const int row = BuffRow(t, 2, ConfigPB::BuffEffectCoffeeYield, last);
         t.mutable_buff(row)->set_cost(900);
         return At("Buff", row, "Cost = 900");
       },
       "must have Cost 0"},
      {"free level before the last",
       [](T& t) {
         const int row = BuffRow(t, 0, ConfigPB::BuffEffectLeadingCollect, 1);
         t.mutable_buff(row)->set_cost(0);
         return At("Buff", row, "Cost = 0");
       },
       "ends track (area 0, BuffEffectLeadingCollect) early"},
      {"area without a track",
       [](T& t) {
         // Removing all rows of the track leaves none to point at, so the line names the effect
         // and the message names the area.
         RemoveIf(t.mutable_buff(), [](const ConfigPB::Buff& b) {
           return b.areaid() == 2 && b.effecttype() == ConfigPB::BuffEffectWorkersDispose;
         });
         return std::string("Buff.EffectType = BuffEffectWorkersDispose");
       },
       "area 2 has no upgrade track"},
      {"unknown effect",
       [](T& t) {
         t.mutable_buff(0)->set_effecttype(static_cast<ConfigPB::BuffEffectType>(42));
         return At("Buff", 0, "EffectType = 42");
       },
       "not a BuffEffectType"},
      {"stack level twice",
       [](T& t) {
         const int row = StackRow(t, 0, 1);
         t.mutable_itemstack(row)->set_bufflevel(0);
         return At("ItemStack", row, "BuffLevel = 0");
       },
       "area 0 lists this level twice"},
      {"capacity level without a stack row",
       [](T& t) {
         // Each level of the leading capacity track needs an ItemStack row with the same area and
         // level. The stack row is gone, so the fault is reported at the Buff row that asks for
         // it.
         const int last = TrackLength(t, 1, ConfigPB::BuffEffectLeadingCapacity) - 1;
         t.mutable_itemstack()->DeleteSubrange(StackRow(t, 1, last), 1);
         return At("Buff", BuffRow(t, 1, ConfigPB::BuffEffectLeadingCapacity, last),
                   "BuffLevel = " + std::to_string(last));
       },
       "no ItemStack row for area 1"},
      {"stack item without space",
       [](T& t) {
         t.mutable_itemstack(0)->set_norspace(0);
         return At("ItemStack", 0, "NorSpace = 0");
       },
       "above 0"},
      {"advanced item wider than a column",
       [](T& t) {
         // AdvSpace is set to NorMax + 1, just past what one column holds. The new value is read
         // back for the expected text.
         t.mutable_itemstack(0)->set_advspace(t.itemstack(0).normax() + 1);
         return At("ItemStack", 0, "AdvSpace = " + std::to_string(t.itemstack(0).advspace()));
       },
       "must fit in one column"},
      {"settings key twice",
       [](T& t) {
         // The copy is appended, so the duplicate is the last row, player_size() - 1, and not the
         // row it was copied from.
         t.add_player()->CopyFrom(t.player(PlayerRow(t, "MoveSpeed")));
         return At("Player", t.player_size() - 1, "Key = \"MoveSpeed\"");
       },
       "listed twice"},
      {"unknown settings key",
       [](T& t) {
         t.mutable_player(0)->set_key("MoveSpeedd");
         return At("Player", 0, "Key = \"MoveSpeedd\"");
       },
       "not a DTPlayerValueKey name"},
      {"settings value not a number",
       [](T& t) {
         const int row = PlayerRow(t, "PickUpMoneyInterval");
         t.mutable_player(row)->set_value("0.05");
         return At("Player", row, "Value = \"0.05\"");
       },
       "PickUpMoneyInterval needs a decimal 32-bit integer"},
      {"settings key missing",
       [](T& t) {
         t.mutable_player()->DeleteSubrange(PlayerRow(t, "InitMoney"), 1);
         return std::string("Player.Key = \"InitMoney\"");
       },
       "missing"},
      {"localization module Max",
       [](T& t) {
         t.mutable_localization(3)->set_moduletype(ConfigPB::Max);
         return At("Localization", 3, "ModuleType = Max");
       },
       "below Max"},
      {"localization key twice in a module",
       [](T& t) {
         // The second row of a key in file order is the one reported.
         const int first = LocRow(t, ConfigPB::Setting, "Music");
         const int second = LocRow(t, ConfigPB::Setting, "Sound");
         // Guards the order that the expected line depends on: if Sound came before Music, the row
         // reported would be the other one.
         EXPECT_LT(first, second);
         t.mutable_localization(first)->set_key("Sound");
         return At("Localization", second, "Key = \"Sound\"");
       },
       "listed twice in module Setting"},
      {"localization without English",
       [](T& t) {
         const int row = LocRow(t, ConfigPB::Map, "Title");
         t.mutable_localization(row)->clear_english();
         return At("Localization", row, "English = \"\"");
       },
       "fallback"},
      {"no FREE text",
       [](T& t) {
         t.mutable_localization()->DeleteSubrange(LocRow(t, ConfigPB::Global, "FREE"), 1);
         return std::string("Localization.Key = \"FREE\"");
       },
       "module Global lacks this key"},
      {"active language in lower case",
       [](T& t) {
         // Language names compare by case, so "english" matches none of them.
         t.mutable_activelanguage(0)->set_language("english");
         return At("ActiveLanguage", 0, "Language = \"english\"");
       },
       "not a language name"},
      {"sound louder than full",
       [](T& t) {
         t.mutable_sound(0)->set_volume(1.5f);
         return At("Sound", 0, "Volume = 1.5");
       },
       "0..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigPB::Table damaged = shipped;
    const std::string start = c.damage(damaged);
    const std::vector<std::string> lines = Lines(damaged);
    // The ": " closes the value, so that an expected "AreaID = 1" is not met by a line with
    // "AreaID = 12".
    EXPECT_TRUE(HasLine(lines, start + ": ", c.rule))
        << "expected a line starting \"" << start << ": \" with \"" << c.rule << "\", got:\n"
        << Join(lines);
  }
}

int PosRow(const ConfigPB::Table& t, int posId) {
  for (int i = 0; i < t.areapos_size(); ++i)
    if (t.areapos(i).posid() == posId) return i;
  ADD_FAILURE() << "no AreaPos row " << posId;
  return 0;
}

// Values that read well as numbers and break the game: negative gold, a player who never
// moves, an output grid too large to allocate, a sound of NaN volume, an unknown item type.
// Each column the game reads has its range, and the check names it.
TEST_F(TableCheckTest, RefusesValuesOutsideWhatTheGameCanUse) {
  using T = ConfigPB::Table;
  struct Case {
    const char* name;
    std::function<std::string(T&)> damage;
    std::string rule;
  };
  // Sets one player setting, found by key, and returns the line start. The cases capture it by
  // value, so each function holds its own copy.
  const auto setPlayer = [](T& t, const char* key, const char* value) {
    const int row = PlayerRow(t, key);
    t.mutable_player(row)->set_value(value);
    return At("Player", row, std::string("Value = \"") + value + "\"");
  };
  const Case cases[] = {
      {"money worth less than nothing",
       [](T& t) {
         const int row = PosRow(t, 2);  // a workbench: puts out money
         t.mutable_areapos(row)->set_pitchmoneysinglevalue(-5);
         return At("AreaPos", row, "PitchMoneySingleValue = -5");
       },
       "must lie in 1..1000000"},
      {"money worth nothing at a money output",
       [](T& t) {
         const int row = PosRow(t, 4);  // the vending machine
         // The message must say that the position puts out money, which is what makes a worth of 0
         // a fault here.
         t.mutable_areapos(row)->set_pitchmoneysinglevalue(0);
         return At("AreaPos", row, "PitchMoneySingleValue = 0");
       },
       "puts out money"},
      {"output grid of 100000 cubed",
       [](T& t) {
         const int row = PosRow(t, 1);
         // Overwrites three existing elements; set_outxyz does not grow the list, so the shipped
         // row must already have three. 100000 cubed would be 10^15 cells.
         for (int i = 0; i < 3; ++i) t.mutable_areapos(row)->set_outxyz(i, 100000);
         return At("AreaPos", row, "OutXYZ = [100000, 100000, 100000]");
       },
       "grid sizes must lie in 1..100"},
      {"output grid of too many cells",
       [](T& t) {
         const int row = PosRow(t, 1);
         // Each size is within 1..100, yet 100 * 100 * 100 is 1000000 cells, so the limit on the
         // product has to catch it on its own.
         for (int i = 0; i < 3; ++i) t.mutable_areapos(row)->set_outxyz(i, 100);
         return At("AreaPos", row, "OutXYZ = [100, 100, 100]");
       },
       "at most 10000"},
      {"unknown item type put out",
       [](T& t) {
         t.mutable_areapos(0)->set_pitchproptype(static_cast<ConfigPB::ItemType>(99));
         return At("AreaPos", 0, "PitchPropType = 99");
       },
       "must be NorItem, AdvItem or Money"},
      {"negative items per cycle",
       [](T& t) {
         t.mutable_areapos(0)->set_pitchpropcount(-5);
         return At("AreaPos", 0, "PitchPropCount = -5");
       },
       "must lie in 0..100"},
      {"negative items consumed",
       [](T& t) {
         t.mutable_areapos(0)->set_pitchcostcount(-1);
         return At("AreaPos", 0, "PitchCostCount = -1");
       },
       "must lie in 0..100"},
      {"production interval of a month",
       [](T& t) {
         // Fits a 32-bit integer but lies far above the limit of 3600000, so the range check and
         // not the field type refuses it.
         t.mutable_areapos(0)->set_pitchspeed(2'000'000'000);
         return At("AreaPos", 0, "PitchSpeed = 2000000000");
       },
       "must lie in 0..3600000"},
      {"unknown unlock kind",
       [](T& t) {
         const int row = PosRow(t, 3);
         // Changes the kind alone. The expected 40 is the price the shipped position 3 already
         // carries, so this case follows that row.
         t.mutable_areapos(row)->set_unlockcost(0, 7);
         return At("AreaPos", row, "UnLockCost = [7, 40]");
       },
       "0 for a gold price, 1 for a rewarded ad"},
      {"player standing still", [setPlayer](T& t) { return setPlayer(t, "MoveSpeed", "0"); },
       "MoveSpeed (the player's move speed) must lie in 1..10000"},
      {"player walking backwards", [setPlayer](T& t) { return setPlayer(t, "MoveSpeed", "-500"); },
       "must lie in 1..10000"},
      {"items handed over never",
       [setPlayer](T& t) { return setPlayer(t, "PlayerGiveItemSpeed", "0"); },
       "must lie in 1..60000"},
      {"negative first money pile", [setPlayer](T& t) { return setPlayer(t, "InitMoney", "-1"); },
       "must lie in 0..1000000000"},
      {"items that never arrive",
       [setPlayer](T& t) { return setPlayer(t, "MoneyToPlayerFlySpeed", "0"); }, "flight speed"},
      {"sound of NaN volume",
       [](T& t) {
         // Every ordered comparison with NaN is false, so a test such as v < 0 || v > 1 would let
         // it pass; the check has to ask whether the value lies inside the range.
         t.mutable_sound(0)->set_volume(std::numeric_limits<float>::quiet_NaN());
         return At("Sound", 0, "Volume = nan");
       },
       "0..1"},
      {"sound of infinite blend",
       [](T& t) {
         t.mutable_sound(0)->set_spatialblend(std::numeric_limits<float>::infinity());
         return At("Sound", 0, "SpatialBlend = inf");
       },
       "0..1"},
      {"item of NaN height",
       [](T& t) {
         // The expected start stops at the field name, because the printed list also holds the
         // other sizes from the shipped row.
         t.mutable_item(0)->set_size(2, std::numeric_limits<float>::quiet_NaN());
         return At("Item", 0, "Size");
       },
       "must be above 0"},
      {"item the size of a house",
       [](T& t) {
         t.mutable_item(0)->set_size(1, 50.0f);
         return At("Item", 0, "Size");
       },
       "every extent must lie in 0..10"},
      {"stack row of a million",
       [](T& t) {
         t.mutable_itemstack(0)->set_normax(1'000'000);
         return At("ItemStack", 0, "NorMax = 1000000");
       },
       "must lie in 1..1000"},
      {"negative buff value",
       [](T& t) {
         t.mutable_buff(0)->set_buffvalue(-3);
         return At("Buff", 0, "BuffValue = -3");
       },
       "effect value below 0"},
      {"negative area price",
       [](T& t) {
         t.mutable_areainfo(1)->set_advareaunlockcoset(-10);
         return At("AreaInfo", 1, "AdvAreaUnLockCoset = -10");
       },
       "gold price must lie in 0.."},
      {"area without its maker staff",
       [](T& t) {
         t.mutable_areainfo(0)->clear_makerstaffpath();
         return At("AreaInfo", 0, "MakerStaffPath = \"\"");
       },
       "no asset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigPB::Table damaged = shipped;
    const std::string start = c.damage(damaged);
    const std::vector<std::string> lines = Lines(damaged);
    // Unlike the test above, start is used without ": " behind it, since the two size cases give
    // no value and a colon would not follow.
    EXPECT_TRUE(HasLine(lines, start, c.rule))
        << "expected a line starting \"" << start << "\" with \"" << c.rule << "\", got:\n"
        << Join(lines);
  }
}

// With a content root, every asset the game loads must be a file there.
TEST_F(TableCheckTest, AssetsMustExistUnderTheContentRoot) {
  // The undamaged table must pass first, so that the four lines counted below come from the damage
  // alone.
  const std::filesystem::path content = datatabletest::SourceDir() / "content";
  EXPECT_THAT(game::TableCheck::CheckAssets(shipped, content), IsEmpty());

  ConfigPB::Table damaged = shipped;
  damaged.mutable_item(0)->set_meshassetpath("Assets/artres/Mesh/NoSuchMesh.obj");
  damaged.mutable_areainfo(1)->set_makerstaffpath("Assets/Res/EntityRes/NoSuchStaff");
  // This path leaves the content root through its .. parts. It is refused for climbing, so the
  // message does not depend on whether such a file exists.
  damaged.mutable_sound(0)->set_assetpath("Assets/../../etc/passwd");
  const int entity = PlayerRow(damaged, "EntityPath");
  damaged.mutable_player(entity)->set_value("Assets/Res/EntityRes/Nobody");
  std::vector<std::string> lines;
  for (const game::TableViolation& v : game::TableCheck::CheckAssets(damaged, content))
    lines.push_back(v.ToString());
  // Four rows were damaged and four lines are expected, so each fault is reported once.
  EXPECT_EQ(lines.size(), 4u) << Join(lines);
  EXPECT_TRUE(HasLine(lines, At("Item", 0, "MeshAssetPath"), "artres/Mesh/NoSuchMesh.obj"));
  // The table names the staff without an extension, while the file reported as absent has .json
  // added.
  EXPECT_TRUE(HasLine(lines, At("AreaInfo", 1, "MakerStaffPath"), "NoSuchStaff.json"));
  EXPECT_TRUE(HasLine(lines, At("Sound", 0, "AssetPath"), "climbing"));
  EXPECT_TRUE(HasLine(lines, At("Player", entity, "Value"), "Nobody.json"));
}

TEST_F(TableCheckTest, ReportsEveryViolationNotOnlyTheFirst) {
  ConfigPB::Table damaged = shipped;
  // The faults sit in three row kinds, so a check that stopped at the first, or after the first
  // kind, would miss a line.
  damaged.mutable_areainfo(1)->set_areaid(5);
  damaged.mutable_player(0)->set_key("Nope");
  damaged.mutable_sound(0)->clear_assetpath();
  const std::vector<std::string> lines = Lines(damaged);
  EXPECT_TRUE(HasLine(lines, "AreaInfo[1].AreaID = 5: ", "without gaps")) << Join(lines);
  EXPECT_TRUE(HasLine(lines, "Player[0].Key = \"Nope\": ", "DTPlayerValueKey")) << Join(lines);
  EXPECT_TRUE(HasLine(lines, "Sound[0].AssetPath = \"\": ", "no audio asset")) << Join(lines);
}

// What the shipped content promises beyond the rules: three areas, upgrade tracks whose
// prices rise about x1.6 and whose full upgrade roughly triples the effect.
TEST_F(TableCheckTest, ShippedTracksFollowThePacingRules) {
  EXPECT_EQ(shipped.areainfo_size(), 3);
  for (int area = 0; area < 3; ++area)
    for (int effect = ConfigPB::BuffEffectWorkersHire; effect <= ConfigPB::BuffEffectCollectCoins;
         ++effect) {
      SCOPED_TRACE("area " + std::to_string(area) + " effect " + std::to_string(effect));
      // The loop walks the enum by number, both ends included, so every effect between them needs
      // a track in each area.
      const auto type = static_cast<ConfigPB::BuffEffectType>(effect);
      const int n = TrackLength(shipped, area, type);
      // At least three levels are needed for one price ratio, since the loop below starts at level
      // 1 and leaves out the last. It is an assertion because level n - 1 does not exist in an
      // empty track.
      ASSERT_GE(n, 3);
      const ConfigPB::Buff& first = shipped.buff(BuffRow(shipped, area, type, 0));
      const ConfigPB::Buff& last = shipped.buff(BuffRow(shipped, area, type, n - 1));
      // Intervals shrink, amounts grow: either way the effect is about three times level 0's.
      const double gain = std::max<double>(first.buffvalue(), last.buffvalue()) /
                          std::min<double>(first.buffvalue(), last.buffvalue());
      // Larger over smaller gives the same gain in either direction: 300 down to 100 and 100 up to
      // 300 are both 3.
      EXPECT_GE(gain, 2.5);
      EXPECT_LE(gain, 3.5);
      // Stops before the last level, whose Cost is 0. With 5 levels it compares levels 1 to 0, 2
      // to 1 and 3 to 2.
      for (int level = 1; level + 1 < n; ++level) {
        // The cast makes this a floating-point division; in integers 160 / 100 would give 1
        // instead of 1.6.
        const double ratio =
            static_cast<double>(shipped.buff(BuffRow(shipped, area, type, level)).cost()) /
            shipped.buff(BuffRow(shipped, area, type, level - 1)).cost();
        EXPECT_GE(ratio, 1.4);
        EXPECT_LE(ratio, 1.8);
      }
    }
}

}  // namespace
