/*
 * Maps each entity type to the functions that build its data and show its entity. Every slot
 * starts as a placeholder, so a type with nothing registered still has a usable entry. Lookups and
 * resets go through one range-checked accessor.
 */
#include "game/map/MapEntityTypeTable.h"

#include <stdexcept>

#include "game/map/PlaceholderEntityLogic.h"

namespace game {
namespace {

std::shared_ptr<MapEntityDataBase> MakePlainData(int id, const std::string& asset,
                                                 MapEntityMark* mark,
                                                 const ConfigPB::AreaPos* row) {
  return std::make_shared<MapEntityDataBase>(id, asset, mark, row);
}

// Fixes the logic class at compile time, so that the template call can be stored in the table as a
// plain function.
void ShowPlaceholder(engine::EntityManager& entities, int id, const std::string& asset,
                     const std::string& group, int priority, std::any userData) {
  entities.ShowEntity<PlaceholderEntityLogic>(id, asset, group, priority, std::move(userData));
}

const MapEntityTypeTable::Entry kPlaceholder{&MakePlainData, &ShowPlaceholder, false};

}  // namespace

std::array<MapEntityTypeTable::Entry, kEntityTypeCount>& MapEntityTypeTable::Table() {
  // Built once, on the first call; later calls return the same array, so changes to a slot
  // persist.
  static std::array<Entry, kEntityTypeCount> table = [] {
    std::array<Entry, kEntityTypeCount> t;
    t.fill(kPlaceholder);
    return t;
  }();
  return table;
}

// Returns a reference into the shared table, not a copy. Valid values run from 0 to
// kEntityTypeCount - 1; anything else throws std::out_of_range.
MapEntityTypeTable::Entry& MapEntityTypeTable::Slot(EntityType type) {
  const int v = static_cast<int>(type);
  if (v < 0 || v >= kEntityTypeCount)
    throw std::out_of_range(std::string("MapEntityTypeTable: no entity type ") +
                            EntityTypeName(type));
  return Table()[v];
}

void MapEntityTypeTable::Unregister(EntityType type) {
  Slot(type) = kPlaceholder;
}

// Decided by the type alone, without the table, so registration has no effect and an out-of-range
// value gives false instead of throwing.
bool MapEntityTypeTable::IsViewOnly(EntityType type) {
  return type == EntityType::SmallAreaUnlock || type == EntityType::BigAreaUnlock ||
         type == EntityType::SecurityGuard || type == EntityType::Leader;
}

bool MapEntityTypeTable::IsRegistered(EntityType type) {
  return Slot(type).registered;
}

const MapEntityTypeTable::Entry& MapEntityTypeTable::Get(EntityType type) {
  return Slot(type);
}

}  // namespace game
