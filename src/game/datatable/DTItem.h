#pragma once

#include <unordered_map>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// Item rows (mesh, materials and size of each item type in each area) by area and item type.
class DTItem : public DataTableBase {
 public:
  using TypeRows = std::unordered_map<int, const ConfigPB::Item*>;  // key: ItemType

  // An (areaID, itemType) pair listed twice throws DataTableError.
  explicit DTItem(const google::protobuf::RepeatedPtrField<ConfigPB::Item>& rows);
  ~DTItem() override;

  static DTItem* Instance() { return s_instance; }

  std::string_view GetDataTableName() const override { return "Item"; }

  // Throws DataTableError when the table has no such row.
  const ConfigPB::Item& GetItem(int areaId, ConfigPB::ItemType itemType) const;
  // Number of areas of the item table (entries of dicItems).
  int ItemAreaCount() const { return static_cast<int>(m_dicItems.size()); }

  const std::unordered_map<int, TypeRows>& dicItems() const { return m_dicItems; }

 private:
  std::unordered_map<int, TypeRows> m_dicItems;
  static inline DTItem* s_instance = nullptr;
};

}  // namespace game
