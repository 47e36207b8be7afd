/*
 * Stores pointers to the caller's rows by area, then by level, so those rows must outlive the
 * table. The level is a key read from the row, not a position, so row order doesn't matter and
 * levels may have gaps.
 */
#include "game/datatable/DTItemStack.h"

#include <string>

#include "game/datatable/DataTableError.h"

namespace game {

DTItemStack::DTItemStack(const google::protobuf::RepeatedPtrField<ConfigPB::ItemStack>& rows) {
  for (int i = 0; i < rows.size(); ++i) {
    const ConfigPB::ItemStack& row = rows.Get(i);
    // The same level may occur in different areas; just a repeat within one area is refused.
    if (!m_dicItemStack[row.area()].emplace(row.bufflevel(), &row).second)
      throw DataTableError("ItemStack[" + std::to_string(i) +
                           "].BuffLevel = " + std::to_string(row.bufflevel()) + ": area " +
                           std::to_string(row.area()) + " lists this level twice");
  }
  s_instance = this;
}

DTItemStack::~DTItemStack() {
  if (s_instance == this) s_instance = nullptr;
}

const ConfigPB::ItemStack& DTItemStack::GetItemStack(int areaId, int buffLevel) const {
  const auto area = m_dicItemStack.find(areaId);
  if (area != m_dicItemStack.end()) {
    const auto row = area->second.find(buffLevel);
    if (row != area->second.end()) return *row->second;
  }
  // Reached for an unknown area and for an unknown level alike.
  throw DataTableError("ItemStack: no row for area " + std::to_string(areaId) + " and level " +
                       std::to_string(buffLevel));
}

}  // namespace game
