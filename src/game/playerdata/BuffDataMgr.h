#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "game/playerdata/IPlayerDataMgr.h"

namespace game {

class DTBuff;

// Data manager of the record's buffDatas: the active level of every upgrade track (an area and
// a BuffEffectType) and the list of every level bought. Charging gold is the caller's job; this
// manager moves levels and announces them with PlayerDataBuffUpgradeEvent.
class BuffDataMgr : public IPlayerDataMgr {
 public:
  // effect type -> active row, per area id
  using EffectBuffs = std::unordered_map<int, const ConfigPB::Buff*>;

  // What makes a stored buffDatas unusable with this table (a BuffID the table lacks), or
  // nothing when it fits.
  static std::optional<std::string> CheckRecord(const Msg::BuffDatas& buffDatas,
                                                const DTBuff& table);

  // Puts every track of DTBuff::Instance() at its level-0 row, then replays the bought ids in
  // order. The record must pass CheckRecord; `buffDatas` must outlive the manager.
  explicit BuffDataMgr(Msg::BuffDatas& buffDatas);

  // The active row of a track; throws DataTableError for a track the table lacks.
  const ConfigPB::Buff& GetCurrActiveBuff(int areaId,
                                          ConfigPB::BuffEffectType buffEffectType) const;
  int GetCurrActiveBuffLevel(int areaId, ConfigPB::BuffEffectType buffEffectType) const;
  // Number of levels of the track.
  int GetBuffMaxLevel(int areaId, ConfigPB::BuffEffectType buffEffectType) const;
  // The level after the active one, while the active row has a Cost; null otherwise, and null
  // when the track has no such level.
  const ConfigPB::Buff* GetNextLevelBuff(int areaId, ConfigPB::BuffEffectType buffEffectType) const;
  // Cost of GetNextLevelBuff, 0 when there is none.
  int GetUpgradeCost(int areaId, ConfigPB::BuffEffectType buffEffectType) const;
  // Records the next level as bought, makes it active, marks the record dirty and raises
  // PlayerDataBuffUpgradeEvent at once. A track at its last level is left as it is.
  void UpgradeBuffLevel(int areaId, ConfigPB::BuffEffectType buffEffectType);

  // Makes a row (of the table) the active row of its own track.
  void RefreshBuffEffectValue(const ConfigPB::Buff& buffCfg);
  void RefreshBuffEffectValue(int buffId);

  const Msg::BuffDatas& buffDatas() const { return m_buffDatas; }
  const std::unordered_map<int, EffectBuffs>& dicAreaBuff() const { return m_dicAreaBuff; }

  bool BDirty() const override { return m_bDirty; }
  void BDirty(bool value) override { m_bDirty = value; }
  bool BNowSave() const override { return m_bNowSave; }
  void BNowSave(bool value) override { m_bNowSave = value; }

 private:
  const DTBuff& Table() const;
  const ConfigPB::Buff* FindActive(int areaId, ConfigPB::BuffEffectType buffEffectType) const;
  const ConfigPB::Buff* RowAfterActive(int areaId, ConfigPB::BuffEffectType buffEffectType) const;

  Msg::BuffDatas& m_buffDatas;
  std::unordered_map<int, EffectBuffs> m_dicAreaBuff;
  bool m_bDirty = false;
  bool m_bNowSave = false;
};

}  // namespace game
