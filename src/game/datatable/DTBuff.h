#pragma once

#include <unordered_map>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// Buff rows: by BuffID, and as per-area, per-effect upgrade tracks whose list index is the
// level (rows kept in file order).
class DTBuff : public DataTableBase {
 public:
  using Track = std::vector<const ConfigPB::Buff*>;
  using EffectTracks = std::unordered_map<int, Track>;  // key: BuffEffectType

  // A BuffID listed twice throws DataTableError.
  explicit DTBuff(const google::protobuf::RepeatedPtrField<ConfigPB::Buff>& rows);
  ~DTBuff() override;

  static DTBuff* Instance() { return s_instance; }

  std::string_view GetDataTableName() const override { return "Buff"; }

  // The rows of one track in file order; throws DataTableError when the table has none.
  const Track& GetBuffAllLevel(int areaId, ConfigPB::BuffEffectType effectType) const;
  // Element `level` of that track; throws for a level outside it.
  const ConfigPB::Buff& GetBuff(int areaId, ConfigPB::BuffEffectType effectType, int level) const;
  // The row with that BuffID; throws when none has it.
  const ConfigPB::Buff& GetBuff(int buffId) const;

  const std::unordered_map<int, const ConfigPB::Buff*>& dicBuffs() const { return m_dicBuffs; }
  const std::unordered_map<int, EffectTracks>& dicArea2Effect2LevelBuff() const {
    return m_dicArea2Effect2LevelBuff;
  }

 private:
  std::unordered_map<int, const ConfigPB::Buff*> m_dicBuffs;
  std::unordered_map<int, EffectTracks> m_dicArea2Effect2LevelBuff;
  static inline DTBuff* s_instance = nullptr;
};

}  // namespace game
