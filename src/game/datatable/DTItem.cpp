/*
 * Groups the rows in a map per area, keyed by item type, holding pointers into the caller's
 * repeated field, which must outlive the table. A lookup descends both levels and throws if either
 * one lacks the key.
 */
#include "game/datatable/DTItem.h"

#include <string>

#include "game/datatable/DataTableError.h"

namespace game {
namespace {

// Takes an int because the map keys are ints; a number outside the enum is printed as digits.
std::string ItemTypeName(int itemType) {
  const std::string& name = ConfigPB::ItemType_Name(static_cast<ConfigPB::ItemType>(itemType));
  return name.empty() ? std::to_string(itemType) : name;
}

}  // namespace

DTItem::DTItem(const google::protobuf::RepeatedPtrField<ConfigPB::Item>& rows) {
  for (int i = 0; i < rows.size(); ++i) {
    const ConfigPB::Item& row = rows.Get(i);
    // operator[] creates the area's map at its first row, so ItemAreaCount counts just the areas
    // that have rows.
    if (!m_dicItems[row.areaid()].emplace(row.itemtype(), &row).second)
      throw DataTableError("Item[" + std::to_string(i) +
                           "].itemType = " + ItemTypeName(row.itemtype()) + ": area " +
                           std::to_string(row.areaid()) + " lists this item type twice");
  }
  s_instance = this;
}

DTItem::~DTItem() {
  if (s_instance == this) s_instance = nullptr;
}

const ConfigPB::Item& DTItem::GetItem(int areaId, ConfigPB::ItemType itemType) const {
  const auto area = m_dicItems.find(areaId);
  if (area != m_dicItems.end()) {
    const auto row = area->second.find(itemType);
    if (row != area->second.end()) return *row->second;
  }
  throw DataTableError("Item: no row for area " + std::to_string(areaId) + " and item type " +
                       ItemTypeName(itemType));
}

}  // namespace game
