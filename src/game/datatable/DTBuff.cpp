/*
 * Indexes the same rows twice: by BuffID, and by area and effect as lists in file order. Both
 * indexes hold pointers into the caller's repeated field, which must outlive the table. A lookup
 * by level first finds the track, then uses the level as a position in it.
 */
#include "game/datatable/DTBuff.h"

#include <string>

#include "game/datatable/DataTableError.h"

namespace game {
namespace {

// Used in error texts; an effect value without a name in the enum is shown by its number.
std::string TrackName(int areaId, ConfigPB::BuffEffectType effectType) {
  const std::string& name = ConfigPB::BuffEffectType_Name(effectType);
  return "area " + std::to_string(areaId) + ", " +
         (name.empty() ? "effect " + std::to_string(static_cast<int>(effectType)) : name);
}

}  // namespace

DTBuff::DTBuff(const google::protobuf::RepeatedPtrField<ConfigPB::Buff>& rows) {
  m_dicBuffs.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const ConfigPB::Buff& row = rows.Get(i);
    if (!m_dicBuffs.emplace(row.buffid(), &row).second)
      throw DataTableError("Buff[" + std::to_string(i) +
                           "].BuffID = " + std::to_string(row.buffid()) + ": duplicate BuffID");
    // Position alone sets the level: the third row met for an area and effect becomes level 2,
    // whatever its BuffID, so reordering rows in the table changes levels.
    m_dicArea2Effect2LevelBuff[row.areaid()][row.effecttype()].push_back(&row);
  }
  s_instance = this;
}

DTBuff::~DTBuff() {
  if (s_instance == this) s_instance = nullptr;
}

const DTBuff::Track& DTBuff::GetBuffAllLevel(int areaId,
                                             ConfigPB::BuffEffectType effectType) const {
  // find, unlike operator[], adds no empty track for an unknown area.
  const auto area = m_dicArea2Effect2LevelBuff.find(areaId);
  if (area != m_dicArea2Effect2LevelBuff.end()) {
    const auto track = area->second.find(effectType);
    if (track != area->second.end()) return track->second;
  }
  throw DataTableError("Buff: no track for " + TrackName(areaId, effectType));
}

const ConfigPB::Buff& DTBuff::GetBuff(int areaId, ConfigPB::BuffEffectType effectType,
                                      int level) const {
  const Track& track = GetBuffAllLevel(areaId, effectType);
  // The negative test comes first because the cast would turn -1 into a huge index. A track of
  // three rows accepts levels 0 to 2.
  if (level < 0 || static_cast<size_t>(level) >= track.size())
    throw DataTableError("Buff: no level " + std::to_string(level) + " in track " +
                         TrackName(areaId, effectType) + " (it has " +
                         std::to_string(track.size()) + ")");
  return *track[static_cast<size_t>(level)];
}

const ConfigPB::Buff& DTBuff::GetBuff(int buffId) const {
  const auto it = m_dicBuffs.find(buffId);
  if (it == m_dicBuffs.end())
    throw DataTableError("Buff: no row with BuffID " + std::to_string(buffId));
  return *it->second;
}

}  // namespace game
