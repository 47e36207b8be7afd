/*
 * Keeps one active table row per area and effect, rebuilt at construction from the table's first
 * rows and the saved list of bought ids. Lookups read that map, while an upgrade finds the
 * following row in the table, appends its id to the record and then moves the map entry. The rows
 * are pointers into the loaded Buff table, not copies. The saved list and the map must change
 * together, because the next start knows only the list.
 */
#include "game/playerdata/BuffDataMgr.h"

#include <fmt/format.h>

#include "engine/framework/EventPool.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DataTableError.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

std::string TrackText(int areaId, ConfigPB::BuffEffectType effect) {
  const std::string& name = ConfigPB::BuffEffectType_Name(effect);
  return fmt::format("area {}, {}", areaId,
                     name.empty() ? fmt::format("effect {}", static_cast<int>(effect)) : name);
}

}  // namespace

std::optional<std::string> BuffDataMgr::CheckRecord(const Msg::BuffDatas& buffDatas,
                                                    const DTBuff& table) {
  const auto& ids = buffDatas.listbuffdata();
  for (int i = 0; i < ids.size(); ++i)
    if (!table.dicBuffs().contains(ids.Get(i)))
      return fmt::format("buffDatas.listBuffData[{}] = {} is a BuffID the table lacks", i,
                         ids.Get(i));
  return std::nullopt;
}

BuffDataMgr::BuffDataMgr(Msg::BuffDatas& buffDatas) : m_buffDatas(buffDatas) {
  const DTBuff& table = Table();
  for (const auto& [areaId, tracks] : table.dicArea2Effect2LevelBuff()) {
    EffectBuffs& active = m_dicAreaBuff[areaId];
    // A track without rows gets no entry, so asking for it later throws in GetCurrActiveBuff
    // instead of dereferencing null.
    for (const auto& [effect, levels] : tracks)
      if (!levels.empty()) active[effect] = levels.front();
  }
  // Each id overwrites the active row of its track, so the last one listed wins, even if an
  // earlier one had a higher level.
  for (int buffId : m_buffDatas.listbuffdata()) RefreshBuffEffectValue(buffId);
}

const DTBuff& BuffDataMgr::Table() const {
  const DTBuff* table = DTBuff::Instance();
  if (!table) throw DataTableError("BuffDataMgr: the Buff table is not loaded");
  return *table;
}

const ConfigPB::Buff* BuffDataMgr::FindActive(int areaId,
                                              ConfigPB::BuffEffectType buffEffectType) const {
  // Uses find rather than operator[], so asking about an unknown track adds no null entry to the
  // map.
  const auto area = m_dicAreaBuff.find(areaId);
  if (area == m_dicAreaBuff.end()) return nullptr;
  const auto row = area->second.find(buffEffectType);
  return row == area->second.end() ? nullptr : row->second;
}

const ConfigPB::Buff& BuffDataMgr::GetCurrActiveBuff(
    int areaId, ConfigPB::BuffEffectType buffEffectType) const {
  const ConfigPB::Buff* row = FindActive(areaId, buffEffectType);
  if (!row) throw DataTableError("Buff: no track for " + TrackText(areaId, buffEffectType));
  return *row;
}

int BuffDataMgr::GetCurrActiveBuffLevel(int areaId, ConfigPB::BuffEffectType buffEffectType) const {
  return GetCurrActiveBuff(areaId, buffEffectType).bufflevel();
}

int BuffDataMgr::GetBuffMaxLevel(int areaId, ConfigPB::BuffEffectType buffEffectType) const {
  return static_cast<int>(Table().GetBuffAllLevel(areaId, buffEffectType).size());
}

// The track's row at index active BuffLevel + 1, or null past the track's end.
const ConfigPB::Buff* BuffDataMgr::RowAfterActive(int areaId,
                                                  ConfigPB::BuffEffectType buffEffectType) const {
  const ConfigPB::Buff& active = GetCurrActiveBuff(areaId, buffEffectType);
  const DTBuff::Track& levels = Table().GetBuffAllLevel(areaId, buffEffectType);
  // The level doubles as an index into the track. With four rows, active level 2 yields levels[3],
  // while level 3 gives 4 and so null. The negative test must come before the cast to size_t,
  // which would turn a negative number into a huge one.
  const int next = active.bufflevel() + 1;
  if (next < 0 || static_cast<size_t>(next) >= levels.size()) return nullptr;
  return levels[static_cast<size_t>(next)];
}

const ConfigPB::Buff* BuffDataMgr::GetNextLevelBuff(int areaId,
                                                    ConfigPB::BuffEffectType buffEffectType) const {
  // A zero cost on the active row ends the track for display and pricing. UpgradeBuffLevel calls
  // RowAfterActive directly and does not apply this test.
  if (GetCurrActiveBuff(areaId, buffEffectType).cost() == 0) return nullptr;
  return RowAfterActive(areaId, buffEffectType);
}

int BuffDataMgr::GetUpgradeCost(int areaId, ConfigPB::BuffEffectType buffEffectType) const {
  const ConfigPB::Buff* next = GetNextLevelBuff(areaId, buffEffectType);
  return next ? next->cost() : 0;
}

void BuffDataMgr::UpgradeBuffLevel(int areaId, ConfigPB::BuffEffectType buffEffectType) {
  const ConfigPB::Buff* next = RowAfterActive(areaId, buffEffectType);
  if (!next) return;
  // The list, the active row and the dirty flag are all updated before the event, because FireNow
  // runs its handlers inside the call and they may read the new level straight away.
  m_buffDatas.add_listbuffdata(next->buffid());
  RefreshBuffEffectValue(*next);
  m_bDirty = true;
  GameEntry::Event().FireNow(this, PlayerDataBuffUpgradeEvent::Create());
}

void BuffDataMgr::RefreshBuffEffectValue(const ConfigPB::Buff& buffCfg) {
  // Stores the address of the row, so it must belong to the table and not be a temporary. A
  // missing area or track entry is created here.
  m_dicAreaBuff[buffCfg.areaid()][buffCfg.effecttype()] = &buffCfg;
}

void BuffDataMgr::RefreshBuffEffectValue(int buffId) {
  RefreshBuffEffectValue(Table().GetBuff(buffId));
}

}  // namespace game
