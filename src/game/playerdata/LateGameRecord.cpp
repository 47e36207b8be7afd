/*
 * Builds a save record from the configuration table in one pass, keeping nothing between calls.
 * UnlockOrder first sorts the positions by dependency; only when that succeeds does Build clear
 * the output and fill its sub-messages. Position entries follow the sorted order, with prices from
 * GoldPrice, while area entries follow the table's rows.
 */
#include "game/playerdata/LateGameRecord.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <set>
#include <utility>

namespace game {
namespace {

// What the position's unlock point takes in gold: nothing for a position open from the start
// or one unlocked by a rewarded ad.
int GoldPrice(const ConfigPB::AreaPos& pos) {
  // The size test must come first, since both entries are read by index. A cost of {1, 500} gives
  // 0, {2, 500} gives 500 and an empty one gives 0.
  if (pos.unlockcost_size() < 2 || pos.unlockcost(0) == 1) return 0;
  return pos.unlockcost(1);
}

// Position ids ordered so that each comes after the position it depends on.
bool UnlockOrder(const ConfigPB::Table& table, std::vector<int>& order, std::string* error) {
  // A repeated position id keeps its last row's dependency here and is still placed just once.
  std::map<int, int> dependOf;
  for (const ConfigPB::AreaPos& pos : table.areapos()) dependOf[pos.posid()] = pos.dependposid();
  std::set<int> placed;
  std::set<int> visiting;
  // Depth-first: a position's dependency is placed before the position itself.
  std::function<bool(int)> place = [&](int posId) {
    if (placed.contains(posId)) return true;
    // An id still in `visiting` was reached again through its own dependencies, so the chain is
    // circular; without this test the recursion would not end.
    if (!visiting.insert(posId).second) {
      if (error) *error = fmt::format("AreaPos {} depends on itself through DependPosId", posId);
      return false;
    }
    // Zero means no dependency. With 3 depending on 2 and 2 on 1, starting at 3 yields the order
    // 1, 2, 3.
    const int depend = dependOf.at(posId);
    if (depend != 0) {
      if (!dependOf.contains(depend)) {
        if (error)
          *error = fmt::format("AreaPos {} depends on position {}, which the table lacks", posId,
                               depend);
        return false;
      }
      if (!place(depend)) return false;
    }
    visiting.erase(posId);
    placed.insert(posId);
    order.push_back(posId);
    return true;
  };
  for (const ConfigPB::AreaPos& pos : table.areapos())
    if (!place(pos.posid())) return false;
  return true;
}

}  // namespace

bool LateGameRecord::Build(const ConfigPB::Table& table, Msg::PlayerData& out, std::string* error) {
  std::vector<int> order;
  // Leaving before Clear keeps the caller's record untouched on failure.
  if (!UnlockOrder(table, order, error)) return false;
  out.Clear();

  Msg::NormalData& normal = *out.mutable_normaldata();
  normal.set_goldcount(kGold);
  normal.set_totalgold(kGold);

  Msg::PosUnlockData& unlocks = *out.mutable_posunlockdata();
  std::map<int, const ConfigPB::AreaPos*> posById;
  for (const ConfigPB::AreaPos& pos : table.areapos()) posById[pos.posid()] = &pos;
  for (int posId : order) {
    unlocks.add_listunlockpos(posId);
    // Positions with a price of zero or less get no payment entry, though they are unlocked above.
    if (const int price = GoldPrice(*posById.at(posId)); price > 0) {
      Msg::OnePosUnlockUsedGold* paid = unlocks.add_listposusegold();
      paid->set_posid(posId);
      paid->set_usedcount(price);
    }
  }
  for (const ConfigPB::AreaInfo& area : table.areainfo()) {
    for (const bool adv : {false, true}) {
      Msg::AreaUnLock* part = unlocks.add_listareaunlock();
      part->set_areaindex(area.areaid());
      part->set_isadvarea(adv);
      part->set_usedcount(adv ? area.advareaunlockcoset() : area.norareaunlockcost());
      part->set_bisunlock(true);
    }
    unlocks.add_listrestlockaskcount(0);
  }

  // The last level of each buff effect of each area.
  std::map<std::pair<int, int>, const ConfigPB::Buff*> last;
  // Rows may come in any level order: levels 1, 3, 2 leave 3. On equal levels the earlier row
  // stays.
  for (const ConfigPB::Buff& buff : table.buff()) {
    const auto key = std::make_pair(buff.areaid(), static_cast<int>(buff.effecttype()));
    auto [it, inserted] = last.emplace(key, &buff);
    if (!inserted && buff.bufflevel() > it->second->bufflevel()) it->second = &buff;
  }
  for (const auto& [key, buff] : last) out.mutable_buffdatas()->add_listbuffdata(buff->buffid());

  Msg::GuideData& guides = *out.mutable_guidedata();
  // Max is the exclusive end of the range and is not added as a guide.
  for (int g = Msg::NewBie; g < Msg::Max; ++g)
    guides.add_listfinishguide(static_cast<Msg::GuideType>(g));
  return true;
}

}  // namespace game
