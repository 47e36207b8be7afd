#pragma once

#include <unordered_map>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// ItemStack rows (the player's carried stack layout) by area and capacity-buff level.
class DTItemStack : public DataTableBase {
 public:
  using LevelRows = std::unordered_map<int, const ConfigPB::ItemStack*>;  // key: BuffLevel

  // An (Area, BuffLevel) pair listed twice throws DataTableError.
  explicit DTItemStack(const google::protobuf::RepeatedPtrField<ConfigPB::ItemStack>& rows);
  ~DTItemStack() override;

  static DTItemStack* Instance() { return s_instance; }

  std::string_view GetDataTableName() const override { return "ItemStack"; }

  // Throws DataTableError when the table has no such row.
  const ConfigPB::ItemStack& GetItemStack(int areaId, int buffLevel) const;

  const std::unordered_map<int, LevelRows>& dicItemStack() const { return m_dicItemStack; }

 private:
  std::unordered_map<int, LevelRows> m_dicItemStack;
  static inline DTItemStack* s_instance = nullptr;
};

}  // namespace game
