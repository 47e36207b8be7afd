/*
 * Checks a parsed configuration table against the rules the game relies on, collecting a
 * TableViolation for each break instead of stopping at the first. Checker works on the message
 * alone and first gathers the valid areas and Global text keys, which its later checks look up.
 * AssetChecker reads the disk instead: it maps asset paths to files through TableCheck::AssetFile
 * and reports those that are not there. Each collects into its own list and moves it out at the
 * end, so a checker object serves one run. Row -1 marks a violation that belongs to no single row,
 * such as a missing one.
 */
#include "game/datatable/TableCheck.h"

#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "engine/framework/Localization.h"
#include "game/datatable/DTPlayer.h"

namespace game {
namespace {

// The quotes make an empty text or stray spaces visible in a message.
std::string Quoted(const std::string& text) {
  return fmt::format("\"{}\"", text);
}

// Prints the whole column, such as [0, 500], so a rule about one element can be read beside its
// neighbours.
template <typename T>
std::string List(const google::protobuf::RepeatedField<T>& values) {
  return fmt::format("[{}]", fmt::join(values.begin(), values.end(), ", "));
}

// The generated _Name function answers an empty string for a number the enum does not name; the
// digits are shown then, so the message still tells what the row holds.
std::string ItemTypeText(int type) {
  const std::string& name = ConfigPB::ItemType_Name(static_cast<ConfigPB::ItemType>(type));
  return name.empty() ? std::to_string(type) : name;
}

std::string EffectText(int effect) {
  const std::string& name =
      ConfigPB::BuffEffectType_Name(static_cast<ConfigPB::BuffEffectType>(effect));
  return name.empty() ? std::to_string(effect) : name;
}

std::string ModuleText(int module) {
  const std::string& name =
      ConfigPB::LocalizationModuleType_Name(static_cast<ConfigPB::LocalizationModuleType>(module));
  return name.empty() ? std::to_string(module) : name;
}

// Effects some part of the game reads for every area; BuffEffectCollectCoins has no reader.
constexpr int kReadEffectCount = ConfigPB::BuffEffectCollectCoins;

// Bounds of the columns the game reads. They leave designers wide room while keeping
// numbers out of what breaks the game: output grids that cannot be allocated, intervals
// of days, speeds that never arrive.
constexpr int kMaxIntervalMs = 3'600'000;  // an hour
constexpr int kMaxGridSide = 100;          // cells along one side of an output pile
// Caps the product of the sides: 100 x 100 x 1 gives 10,000 and passes, while 100 x 100 x 2 gives
// 20,000 and is refused although each side is within kMaxGridSide.
constexpr int kMaxGridCells = 10'000;
// Applies to the items put out and to the items consumed alike.
constexpr int kMaxItemsPerCycle = 100;
// The top for NorMax; NorSpace and AdvSpace are then held to the row's own NorMax.
constexpr int kMaxStackSpace = 1000;
constexpr float kMaxItemSize = 10.0f;  // metres

// ItemMax closes the enum and is no item type itself, hence the half-open range.
bool IsItemType(int type) {
  return type >= ConfigPB::NorItem && type < ConfigPB::ItemMax;
}

// A float in [lo, hi]; NaN is in no range.
bool InClosed(float v, float lo, float hi) {
  // Comparing with NaN gives false, so NaN fails here. The negated form !(v < lo || v > hi) would
  // let it through.
  return v >= lo && v <= hi;
}

// Holds the table by reference, so the table must outlive it, together with the sets that early
// checks fill for later ones.
class Checker {
 public:
  explicit Checker(const ConfigPB::Table& table) : t(table) {}

  // CheckAreaInfo and CollectGlobalKeys come first: with `areas` still empty, IsArea would refuse
  // each area a row names, and with `globalKeys` empty each non-empty UnlockTip would be reported.
  // The checks after them leave nothing for one another, so their order decides just the order of
  // the violations, and with it which one a start-up error quotes first.
  std::vector<TableViolation> Run() {
    CheckAreaInfo();
    CollectGlobalKeys();
    CheckItem();
    CheckAreaPos();
    CheckBuff();
    CheckItemStack();
    CheckPlayer();
    CheckLocalization();
    CheckActiveLanguage();
    CheckSound();
    // `out` is a member, so a plain return would copy it. The list is given away here, which is
    // why Run is meant for one call.
    return std::move(out);
  }

 private:
  // `row` is an index into the row list of `kind`, or -1 when the table as a whole lacks
  // something.
  void Add(const char* kind, int row, const char* field, std::string value, std::string rule) {
    out.push_back(TableViolation{kind, row, field, std::move(value), std::move(rule)});
  }
  // Knows the ids CheckAreaInfo accepted. An id refused there counts as no area, so rows that name
  // it are reported as well.
  bool IsArea(int id) const { return areas.count(id) > 0; }

  // One integer column against its bounds, with the rule named in the designer's terms.
  void Range(const char* kind, int row, const char* field, int64_t value, int64_t lo, int64_t hi,
             const char* what) {
    // Both ends are allowed. Bounds and value are int64_t, so a caller can pass the lowest int32_t
    // to leave a column open at the bottom.
    if (value >= lo && value <= hi) return;
    Add(kind, row, field, std::to_string(value),
        fmt::format("{} must lie in {}..{}", what, lo, hi));
  }

  // Accepts an id that is new and lies in 0..n-1. As n different ids in that range leave no gap,
  // no separate gap test is needed: with the ids 0, 1 and 3 in three rows, the 3 is reported
  // because n - 1 is 2.
  void CheckAreaInfo() {
    const int n = t.areainfo_size();
    if (n == 0) Add("AreaInfo", -1, "AreaID", "(none)", "the table has no area; area 0 is needed");
    std::unordered_map<int, int> first;
    for (int i = 0; i < n; ++i) {
      const int id = t.areainfo(i).areaid();
      // emplace leaves an existing entry alone, so for a duplicate `it` leads to the first row
      // with this id, which the message names. The other duplicate checks work the same way.
      if (const auto [it, fresh] = first.emplace(id, i); !fresh) {
        Add("AreaInfo", i, "AreaID", std::to_string(id),
            fmt::format("listed twice (first at AreaInfo[{}])", it->second));
      } else if (id < 0 || id >= n) {
        Add("AreaInfo", i, "AreaID", std::to_string(id),
            fmt::format("area ids must run 0..{} without gaps", n - 1));
      } else {
        // Just accepted ids are kept, but the row's other columns are checked below whatever
        // became of its id.
        areas.insert(id);
      }
      const ConfigPB::AreaInfo& row = t.areainfo(i);
      Range("AreaInfo", i, "NorAreaUnLockCost", row.norareaunlockcost(), 0, 1'000'000,
            "the advanced items handed in");
      Range("AreaInfo", i, "AdvAreaUnLockCoset", row.advareaunlockcoset(), 0,
            std::numeric_limits<int32_t>::max(), "the gold price");
      CheckStaffPaths(i, row);
    }
  }

  // Of the staff and coffee assets, the game shows maker staff so far; the carrying staff and
  // the coffee cup are not built yet, and their columns are not read.
  void CheckStaffPaths(int i, const ConfigPB::AreaInfo& row) {
    if (row.makerstaffpath().empty())
      Add("AreaInfo", i, "MakerStaffPath", "\"\"", "no asset: the area's maker staff show it");
  }

  // An UnlockTip has to name a key of module Global, so keys of other modules are left out.
  void CollectGlobalKeys() {
    for (const ConfigPB::Localization& row : t.localization())
      if (row.moduletype() == ConfigPB::Global) globalKeys.insert(row.key());
  }

  // Works in two directions: first each row on its own, then each valid area for item types that
  // have no row. `first` maps (area, type) to the earliest row and serves both.
  void CheckItem() {
    std::map<std::pair<int, int>, int> first;
    for (int i = 0; i < t.item_size(); ++i) {
      const ConfigPB::Item& row = t.item(i);
      const int type = row.itemtype();
      // A type outside the range is not entered in `first`, so it neither counts as a duplicate
      // nor fills a place in the search for missing rows.
      if (type < ConfigPB::NorItem || type >= ConfigPB::ItemMax) {
        Add("Item", i, "itemType", ItemTypeText(type), "must be NorItem, AdvItem or Money");
      } else if (const auto [it, fresh] = first.emplace(std::pair{row.areaid(), type}, i); !fresh) {
        Add("Item", i, "itemType", ItemTypeText(type),
            fmt::format("area {} lists this type twice (first at Item[{}])", row.areaid(),
                        it->second));
      }
      if (!IsArea(row.areaid()))
        Add("Item", i, "areaID", std::to_string(row.areaid()), "no AreaInfo row has this area");
      // The count is tested before elements 0 and 2 are read. The branches exclude one another and
      // the loop stops at its first hit, so a row gets at most one Size violation.
      if (row.size_size() < 3) {
        Add("Item", i, "Size", List(row.size()),
            "needs 3 elements (length along a stack row, width, height of one item)");
      } else if (!(row.size(0) > 0.0f) || !(row.size(2) > 0.0f)) {
        // Zero, negative numbers and NaN all end up here, because the test negates "above 0"
        // instead of asking for "0 or less". Width, element 1, may be 0.
        Add("Item", i, "Size", List(row.size()),
            "length (element 0) and height (element 2) must be above 0");
      } else {
        // Adds the upper bound, and covers width and elements past the third too. The message
        // prints the whole list, so one report is enough.
        for (float v : row.size())
          if (!InClosed(v, 0.0f, kMaxItemSize)) {
            Add("Item", i, "Size", List(row.size()),
                fmt::format("every extent must lie in 0..{} (metres)", kMaxItemSize));
            break;
          }
      }
      if (row.meshassetpath().empty()) Add("Item", i, "MeshAssetPath", "\"\"", "no mesh asset");
      if (row.normaterialassetpath().empty())
        Add("Item", i, "NorMaterialAssetPath", "\"\"", "no material asset for Low devices");
      if (row.advmaterialassetpath().empty())
        Add("Item", i, "AdvMaterialAssetPath", "\"\"",
            "no material asset for Mid and High devices");
    }
    // Finds what the loop over rows cannot see. An area with NorItem and Money rows alone gets one
    // violation here, for AdvItem.
    for (int area : areas)
      for (int type = ConfigPB::NorItem; type < ConfigPB::ItemMax; ++type)
        if (!first.count({area, type}))
          Add("Item", -1, "areaID", std::to_string(area),
              fmt::format("area has no {} row (every area needs NorItem, AdvItem and Money)",
                          ItemTypeText(type)));
  }

  // Checks each position by itself, then passes the finished `first` map to CheckDependencies. The
  // links wait until the end because a position may depend on one further down the file.
  void CheckAreaPos() {
    std::unordered_map<int, int> first;  // PosID -> row
    for (int i = 0; i < t.areapos_size(); ++i) {
      const ConfigPB::AreaPos& row = t.areapos(i);
      if (row.posid() <= 0)
        Add("AreaPos", i, "PosID", std::to_string(row.posid()),
            "position ids start at 1 (DependPosId 0 means no dependency)");
      if (const auto [it, fresh] = first.emplace(row.posid(), i); !fresh)
        Add("AreaPos", i, "PosID", std::to_string(row.posid()),
            fmt::format("listed twice (first at AreaPos[{}])", it->second));
      if (!IsArea(row.areaid()))
        Add("AreaPos", i, "AreaID", std::to_string(row.areaid()), "no AreaInfo row has this area");
      // Lists of none or one element pass. Of two elements, [0, 500] is a price of 500 and [0, -1]
      // is refused, as is [2, 500] for its kind. For kind 1 the second element is not looked at.
      if (row.unlockcost_size() > 2) {
        Add("AreaPos", i, "UnLockCost", List(row.unlockcost()),
            "at most two elements (none or one: open from the start; two: ad flag, gold price)");
      } else if (row.unlockcost_size() == 2 && row.unlockcost(0) != 0 && row.unlockcost(0) != 1) {
        Add("AreaPos", i, "UnLockCost", List(row.unlockcost()),
            "element 0 is the kind: 0 for a gold price, 1 for a rewarded ad");
      } else if (row.unlockcost_size() == 2 && row.unlockcost(0) == 0 && row.unlockcost(1) < 0) {
        Add("AreaPos", i, "UnLockCost", List(row.unlockcost()), "gold price below 0");
      }
      CheckOutputGrid(i, row);
      Range("AreaPos", i, "PitchSpeed", row.pitchspeed(), 0, kMaxIntervalMs,
            "the interval in milliseconds");
      if (!IsItemType(row.pitchproptype()))
        Add("AreaPos", i, "PitchPropType", ItemTypeText(row.pitchproptype()),
            "must be NorItem, AdvItem or Money");
      Range("AreaPos", i, "PitchPropCount", row.pitchpropcount(), 0, kMaxItemsPerCycle,
            "the items put out per cycle");
      // Money raises the lower bound from 0 to 1, as each item put out must be worth something;
      // for other types 0 is accepted.
      if (row.pitchproptype() == ConfigPB::Money)
        Range("AreaPos", i, "PitchMoneySingleValue", row.pitchmoneysinglevalue(), 1, 1'000'000,
              "a position that puts out money: the gold of one money item");
      else
        Range("AreaPos", i, "PitchMoneySingleValue", row.pitchmoneysinglevalue(), 0, 1'000'000,
              "the gold of one money item");
      if (!IsItemType(row.pitchcosttype()))
        Add("AreaPos", i, "PitchCostType", ItemTypeText(row.pitchcosttype()),
            "must be NorItem, AdvItem or Money");
      Range("AreaPos", i, "PitchCostCount", row.pitchcostcount(), 0, kMaxItemsPerCycle,
            "the items consumed per output");
      // 0 or less switches laziness or coffee off, so only the top is bounded.
      Range("AreaPos", i, "BelazyInterval", row.belazyinterval(),
            std::numeric_limits<int32_t>::min(), kMaxIntervalMs, "the interval in milliseconds");
      Range("AreaPos", i, "CoffeeInterval", row.coffeeinterval(),
            std::numeric_limits<int32_t>::min(), kMaxIntervalMs, "the interval in milliseconds");
      // The tip is optional, so an empty text is accepted.
      if (!row.unlocktip().empty() && !globalKeys.count(row.unlocktip()))
        Add("AreaPos", i, "UnlockTip", Quoted(row.unlocktip()),
            "no Localization key of this name in module Global");
    }
    CheckDependencies(first);
  }

  // The output pile is allocated cell by cell, so its grid is bounded on each side and whole.
  void CheckOutputGrid(int i, const ConfigPB::AreaPos& row) {
    // No elements means no grid, which is allowed.
    if (row.outxyz_size() == 0) return;
    if (row.outxyz_size() != 3) {
      Add("AreaPos", i, "OutXYZ", List(row.outxyz()), "needs three elements (x, y, z) or none");
      return;
    }
    // Each side is tested before it is multiplied in, so the product stays at or below 100 x 100 x
    // 100.
    int64_t cells = 1;
    for (int v : row.outxyz()) {
      if (v <= 0 || v > kMaxGridSide) {
        Add("AreaPos", i, "OutXYZ", List(row.outxyz()),
            fmt::format("grid sizes must lie in 1..{}", kMaxGridSide));
        // With one side out of range the cell count says nothing, so the row is done after this
        // report.
        return;
      }
      cells *= v;
    }
    if (cells > kMaxGridCells)
      Add("AreaPos", i, "OutXYZ", List(row.outxyz()),
          fmt::format("the grid holds {} cells; at most {}", cells, kMaxGridCells));
  }

  // Reports each position that lies on a loop: for 1 -> 2 -> 3 -> 1 all three rows get a
  // violation. `rowOf` leads from a PosID to the first row that has it.
  void CheckDependencies(const std::unordered_map<int, int>& rowOf) {
    for (int i = 0; i < t.areapos_size(); ++i) {
      const ConfigPB::AreaPos& row = t.areapos(i);
      const int depend = row.dependposid();
      // 0 stands for no dependency, which is why CheckAreaPos keeps it from being a PosID.
      if (depend == 0) continue;
      // The walk below would find this too, as a loop of one link; handled here, it gets a plainer
      // message.
      if (depend == row.posid()) {
        Add("AreaPos", i, "DependPosId", std::to_string(depend), "the position depends on itself");
        continue;
      }
      if (!rowOf.count(depend)) {
        Add("AreaPos", i, "DependPosId", std::to_string(depend), "no AreaPos row has this PosID");
        continue;
      }
      // Follow the chain; coming back to this position means it can never be shown.
      int current = depend;
      // Capped at the number of rows, because the chain may enter a loop that this position is not
      // part of and would then circle for ever. A loop through this position has at most one link
      // per row, so the cap does not cut it short.
      for (int steps = 0; steps < t.areapos_size() && current != 0; ++steps) {
        const auto it = rowOf.find(current);
        // A link to a missing PosID is reported at the row that holds it, not again for the
        // positions that lead there.
        if (it == rowOf.end()) break;
        current = t.areapos(it->second).dependposid();
        if (current == row.posid()) {
          Add("AreaPos", i, "DependPosId", std::to_string(depend),
              "the dependency chain loops back to this position");
          break;
        }
      }
    }
  }

  // Sorts the rows into tracks, one for each pair of area and effect, because level and cost rules
  // concern a track as a whole. Afterwards it looks for tracks that are missing.
  void CheckBuff() {
    std::unordered_map<int, int> firstId;
    std::map<std::pair<int, int>, std::vector<int>> tracks;  // (area, effect) -> rows
    for (int i = 0; i < t.buff_size(); ++i) {
      const ConfigPB::Buff& row = t.buff(i);
      if (const auto [it, fresh] = firstId.emplace(row.buffid(), i); !fresh)
        Add("Buff", i, "BuffID", std::to_string(row.buffid()),
            fmt::format("listed twice (first at Buff[{}])", it->second));
      if (!IsArea(row.areaid()))
        Add("Buff", i, "AreaID", std::to_string(row.areaid()), "no AreaInfo row has this area");
      // A value that names no effect belongs to no track, so the row is left before it is filed
      // and its cost and value are not checked.
      if (!ConfigPB::BuffEffectType_IsValid(row.effecttype())) {
        Add("Buff", i, "EffectType", EffectText(row.effecttype()), "not a BuffEffectType");
        continue;
      }
      if (row.cost() < 0) Add("Buff", i, "Cost", std::to_string(row.cost()), "price below 0");
      if (row.buffvalue() < 0)
        Add("Buff", i, "BuffValue", std::to_string(row.buffvalue()), "effect value below 0");
      // Indexes are appended in file order, and CheckTrack takes the position in this list as the
      // expected level. A row with an unknown area is filed too, so its levels are still checked.
      tracks[{row.areaid(), row.effecttype()}].push_back(i);
    }
    for (const auto& [key, rows] : tracks) CheckTrack(key.first, key.second, rows);
    // Effects below kReadEffectCount need a track in each valid area; BuffEffectCollectCoins and
    // the values after it may go without.
    for (int area : areas)
      for (int effect = 0; effect < kReadEffectCount; ++effect)
        if (!tracks.count({area, effect}))
          Add("Buff", -1, "EffectType", EffectText(effect),
              fmt::format("area {} has no upgrade track for this effect", area));
  }

  // Cost is the price of the next level, with 0 as the end mark. Costs of 100, 200, 0 pass; 100,
  // 0, 0 is reported at level 1, since level 2 could not be bought; 100, 200, 300 is reported at
  // its last row. `rows` has at least one entry, as a track comes into being with its first row.
  void CheckTrack(int area, int effect, const std::vector<int>& rows) {
    const std::string track = fmt::format("area {}, {}", area, EffectText(effect));
    for (size_t level = 0; level < rows.size(); ++level) {
      const int i = rows[level];
      const ConfigPB::Buff& row = t.buff(i);
      // The levels 0, 1, 3 are reported at the third row, which should hold 2.
      if (row.bufflevel() != static_cast<int>(level))
        Add("Buff", i, "BuffLevel", std::to_string(row.bufflevel()),
            fmt::format("track ({}) expects level {} here: levels run from 0 without gaps, in "
                        "file order",
                        track, level));
      const bool last = level + 1 == rows.size();
      if (last && row.cost() != 0)
        Add("Buff", i, "Cost", std::to_string(row.cost()),
            fmt::format("the last level of track ({}) must have Cost 0: there is no next level",
                        track));
      if (!last && row.cost() == 0)
        Add("Buff", i, "Cost", "0",
            fmt::format("Cost 0 ends track ({}) early: the levels after {} can never be bought",
                        track, level));
    }
  }

  // Checks the stack rows, then uses the (area, level) pairs found there to test the capacity
  // levels of the Buff rows.
  void CheckItemStack() {
    std::map<std::pair<int, int>, int> first;
    for (int i = 0; i < t.itemstack_size(); ++i) {
      const ConfigPB::ItemStack& row = t.itemstack(i);
      if (const auto [it, fresh] = first.emplace(std::pair{row.area(), row.bufflevel()}, i); !fresh)
        Add("ItemStack", i, "BuffLevel", std::to_string(row.bufflevel()),
            fmt::format("area {} lists this level twice (first at ItemStack[{}])", row.area(),
                        it->second));
      if (!IsArea(row.area()))
        Add("ItemStack", i, "Area", std::to_string(row.area()), "no AreaInfo row has this area");
      if (row.bufflevel() < 0)
        Add("ItemStack", i, "BuffLevel", std::to_string(row.bufflevel()),
            "capacity levels start at 0");
      Range("ItemStack", i, "NorMax", row.normax(), 1, kMaxStackSpace, "the column space");
      // The fit is compared just when NorMax is above 0; otherwise the Range above has reported
      // it, and the two space columns would repeat the same trouble. With NorMax 10, a NorSpace of
      // 10 passes and 11 does not.
      if (row.norspace() <= 0)
        Add("ItemStack", i, "NorSpace", std::to_string(row.norspace()),
            "item space must be above 0");
      else if (row.normax() > 0 && row.norspace() > row.normax())
        Add("ItemStack", i, "NorSpace", std::to_string(row.norspace()),
            fmt::format("a normal item must fit in one column (NorMax {})", row.normax()));
      // Compared with NorMax as well, since both item kinds share one column space.
      if (row.advspace() <= 0)
        Add("ItemStack", i, "AdvSpace", std::to_string(row.advspace()),
            "item space must be above 0");
      else if (row.normax() > 0 && row.advspace() > row.normax())
        Add("ItemStack", i, "AdvSpace", std::to_string(row.advspace()),
            fmt::format("an advanced item must fit in one column (NorMax {})", row.normax()));
    }
    // The player's capacity level picks the stack layout row of the area.
    for (int i = 0; i < t.buff_size(); ++i) {
      const ConfigPB::Buff& row = t.buff(i);
      // An unknown area has been reported by CheckBuff already, so its rows are passed over.
      if (row.effecttype() != ConfigPB::BuffEffectLeadingCapacity || !IsArea(row.areaid()))
        continue;
      // A capacity track with levels 0 to 3 needs ItemStack rows at 0, 1, 2 and 3 for the same
      // area. The reverse is not asked: a stack row without a matching Buff level passes.
      if (!first.count({row.areaid(), row.bufflevel()}))
        Add("Buff", i, "BuffLevel", std::to_string(row.bufflevel()),
            fmt::format("no ItemStack row for area {} at this BuffEffectLeadingCapacity level",
                        row.areaid()));
    }
  }

  // Tests each row's key and value, then looks for keys that are missing. `first` records a key
  // before it is parsed, so a repeated unknown name is reported as a duplicate.
  void CheckPlayer() {
    std::unordered_map<std::string, int> first;
    for (int i = 0; i < t.player_size(); ++i) {
      const ConfigPB::Player& row = t.player(i);
      if (const auto [it, fresh] = first.emplace(row.key(), i); !fresh) {
        Add("Player", i, "Key", Quoted(row.key()),
            fmt::format("listed twice (first at Player[{}])", it->second));
        // The value of a repeated key is not tested; the first row is the one judged.
        continue;
      }
      // The match is exact, so a name that differs in case is refused.
      const auto key = DTPlayer::ParseKey(row.key());
      if (!key) {
        Add("Player", i, "Key", Quoted(row.key()), "not a DTPlayerValueKey name");
        continue;
      }
      // The kind of a key decides what its text must be. Time values are whole milliseconds in the
      // table, so they pass through the same integer parser as Int.
      switch (DTPlayer::KindOf(*key)) {
        case DTPlayer::ValueKind::Int:
        case DTPlayer::ValueKind::Time:
          if (const auto value = DTPlayer::ParseInt(row.value()); !value)
            Add("Player", i, "Value", Quoted(row.value()),
                fmt::format("{} needs a decimal 32-bit integer", row.key()));
          else
            CheckPlayerRange(i, *key, *value);
          break;
        case DTPlayer::ValueKind::String:
          if (row.value().empty())
            Add("Player", i, "Value", "\"\"", fmt::format("{} needs a text", row.key()));
          break;
        // A key the game does not read may hold whatever text it likes.
        case DTPlayer::ValueKind::Unread:
          break;
      }
    }
    // The reverse search: a key that is read needs a row, even one whose value was refused above;
    // an Unread key may be absent.
    for (DTPlayer::DTPlayerValueKey key : DTPlayer::AllKeys()) {
      if (DTPlayer::KindOf(key) == DTPlayer::ValueKind::Unread) continue;
      const std::string name(DTPlayer::KeyName(key));
      if (!first.count(name))
        Add("Player", -1, "Key", Quoted(name), "missing: the game reads this key");
    }
  }

  // What each numeric setting means to the game, and the values it can work with.
  void CheckPlayerRange(int i, DTPlayer::DTPlayerValueKey key, int value) {
    using Key = DTPlayer::DTPlayerValueKey;
    // Limits in the unit the table uses, with the phrase that explains the setting in the message.
    struct Bound {
      int64_t lo, hi;
      const char* what;
    };
    // `what` is null just until a case fills it; the default case returns before it could be
    // printed.
    Bound bound{0, 0, nullptr};
    switch (key) {
      case Key::MoveSpeed:
        bound = {1, 10'000, "the player's move speed"};
        break;
      case Key::PlayerGiveItemSpeed:
      case Key::StaffGiveItemSpeed:
        bound = {1, 60'000, "the milliseconds between two items handed over"};
        break;
      case Key::InitMoney:
        bound = {0, 1'000'000'000, "the gold of the first money pile"};
        break;
      case Key::NorItemCreateFlySpeed:
      case Key::NorItemToCarryFlySpeed:
      case Key::NorItemToPlayerFlySpeed:
      case Key::AdvItemToPlayerFlySpeed:
      case Key::MoneyToPlayerFlySpeed:
        bound = {1, 1000, "an item's flight speed"};
        break;
      case Key::MoneyCreateAniTime:
      case Key::PickUpMoneyInterval:
        bound = {0, 60'000, "the time in milliseconds"};
        break;
      // EntityPath and AdUnlockHrTime have no case above and so no bounds.
      default:
        return;
    }
    const std::string name(DTPlayer::KeyName(key));
    if (value < bound.lo || value > bound.hi)
      Add("Player", i, "Value", Quoted(std::to_string(value)),
          fmt::format("{} ({}) must lie in {}..{}", name, bound.what, bound.lo, bound.hi));
  }

  // A key has to be unique within its module; the same key may stand in two modules, because
  // `first` is keyed by both.
  void CheckLocalization() {
    std::map<std::pair<int, std::string>, int> first;
    for (int i = 0; i < t.localization_size(); ++i) {
      const ConfigPB::Localization& row = t.localization(i);
      const int module = row.moduletype();
      if (module < 0 || module >= ConfigPB::Max) {
        Add("Localization", i, "ModuleType", ModuleText(module),
            "must be a module Global..Map (below Max)");
        // Left before it is entered in `first`, so a row with a bad module cannot stand in for the
        // Global key needed at the end.
        continue;
      }
      // An empty key is still entered below, so a second one in the same module is reported as a
      // duplicate too.
      if (row.key().empty()) Add("Localization", i, "Key", "\"\"", "empty key");
      if (const auto [it, fresh] = first.emplace(std::pair{module, row.key()}, i); !fresh)
        Add("Localization", i, "Key", Quoted(row.key()),
            fmt::format("listed twice in module {} (first at Localization[{}])", ModuleText(module),
                        it->second));
      if (row.english().empty())
        Add("Localization", i, "English", "\"\"",
            "empty: English is every language's fallback text");
    }
    // Unlock points show this key for positions opened by a rewarded ad.
    if (!first.count({ConfigPB::Global, "FREE"}))
      Add("Localization", -1, "Key", "\"FREE\"", "module Global lacks this key");
  }

  // Names are tested with the engine's own parser, so the table accepts what the engine accepts. A
  // table with no such rows passes.
  void CheckActiveLanguage() {
    for (int i = 0; i < t.activelanguage_size(); ++i) {
      const std::string& language = t.activelanguage(i).language();
      if (!engine::Localization::ParseLanguage(language))
        Add("ActiveLanguage", i, "Language", Quoted(language),
            "not a language name of the engine (case-sensitive, such as \"English\")");
    }
  }

  // Volume and blend go through InClosed, so 0 and 1 pass and NaN is refused.
  void CheckSound() {
    for (int i = 0; i < t.sound_size(); ++i) {
      const ConfigPB::Sound& row = t.sound(i);
      if (row.assetpath().empty()) Add("Sound", i, "AssetPath", "\"\"", "no audio asset");
      if (!InClosed(row.volume(), 0.0f, 1.0f))
        Add("Sound", i, "Volume", fmt::format("{}", row.volume()), "must lie in 0..1");
      if (!InClosed(row.spatialblend(), 0.0f, 1.0f))
        Add("Sound", i, "SpatialBlend", fmt::format("{}", row.spatialblend()), "must lie in 0..1");
    }
  }

  const ConfigPB::Table& t;
  // Ordered, so missing rows are reported by ascending area.
  std::set<int> areas;  // valid AreaInfo ids
  std::unordered_set<std::string> globalKeys;
  std::vector<TableViolation> out;
};

// Looks on disk for the files that asset columns name. Table and root are held by reference and
// must outlive the checker.
class AssetChecker {
 public:
  AssetChecker(const ConfigPB::Table& table, const std::filesystem::path& root)
      : t(table), root(root) {}

  std::vector<TableViolation> Run() {
    for (int i = 0; i < t.areainfo_size(); ++i) {
      const ConfigPB::AreaInfo& row = t.areainfo(i);
      Need("AreaInfo", i, "MakerStaffPath", row.makerstaffpath());
    }
    for (int i = 0; i < t.item_size(); ++i) {
      const ConfigPB::Item& row = t.item(i);
      Need("Item", i, "MeshAssetPath", row.meshassetpath());
      Need("Item", i, "NorMaterialAssetPath", row.normaterialassetpath());
      Need("Item", i, "AdvMaterialAssetPath", row.advmaterialassetpath());
    }
    // Of the settings, EntityPath is the one whose value is looked up as an asset.
    for (int i = 0; i < t.player_size(); ++i)
      if (t.player(i).key() == DTPlayer::KeyName(DTPlayer::DTPlayerValueKey::EntityPath))
        Need("Player", i, "Value", t.player(i).value());
    for (int i = 0; i < t.sound_size(); ++i) Need("Sound", i, "AssetPath", t.sound(i).assetpath());
    return std::move(out);
  }

 private:
  // Empty paths are the row check's to report.
  void Need(const char* kind, int row, const char* field, const std::string& assetPath) {
    if (assetPath.empty()) return;
    // An empty result means the path would leave the root, which is told apart from a file that is
    // simply missing.
    const std::filesystem::path file = TableCheck::AssetFile(root, assetPath);
    // With an error code the disk test does not throw; a file that cannot be examined counts as
    // missing, and so does a directory.
    std::error_code ec;
    if (file.empty())
      out.push_back({kind, row, field, Quoted(assetPath),
                     "not an asset path under the content root (absolute or climbing)"});
    else if (!std::filesystem::is_regular_file(file, ec))
      out.push_back({kind, row, field, Quoted(assetPath),
                     fmt::format("no asset file {} under the content root {}",
                                 file.lexically_relative(root).string(), root.string())});
  }

  const ConfigPB::Table& t;
  const std::filesystem::path& root;
  std::vector<TableViolation> out;
};

}  // namespace

// The result is moved out of the temporary checker before it is destroyed at the end of the
// statement.
std::vector<TableViolation> TableCheck::Run(const ConfigPB::Table& table) {
  return Checker(table).Run();
}

// Turns "Assets/UI/a.png" into UI/a.png under the content root. An empty path is the answer for
// text that is empty, absolute or climbs out of the root.
std::filesystem::path TableCheck::AssetFile(const std::filesystem::path& contentRoot,
                                            std::string_view assetPath) {
  constexpr std::string_view kPrefix = "Assets/";
  // The content root takes the place of the "Assets" folder. A path without the prefix is taken as
  // relative to the root already.
  if (assetPath.substr(0, kPrefix.size()) == kPrefix) assetPath.remove_prefix(kPrefix.size());
  // Normalised before the search for "..": a/../b becomes b and is accepted, while a/../../b
  // becomes ../b and is refused.
  const std::filesystem::path rel = std::filesystem::path(assetPath).lexically_normal();
  // Has to come before the join, because joining an absolute path would discard contentRoot.
  if (rel.empty() || rel.is_absolute()) return {};
  for (const auto& part : rel)
    if (part == "..") return {};
  std::filesystem::path file = contentRoot / rel;
  std::error_code ec;
  // A name without an extension is tried as it stands and gets ".json" when nothing is there. The
  // result may still not exist; Need tests that.
  if (!std::filesystem::exists(file, ec) && !file.has_extension()) file += ".json";
  return file;
}

// Kept apart from Run, which needs no content root and no disk access.
std::vector<TableViolation> TableCheck::CheckAssets(const ConfigPB::Table& table,
                                                    const std::filesystem::path& contentRoot) {
  return AssetChecker(table, contentRoot).Run();
}

}  // namespace game
