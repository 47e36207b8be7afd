#pragma once

#include <unordered_map>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// AreaPos rows (map positions) by PosID.
class DTAreaPos : public DataTableBase {
 public:
  // A PosID listed twice throws DataTableError.
  explicit DTAreaPos(const google::protobuf::RepeatedPtrField<ConfigPB::AreaPos>& rows);
  ~DTAreaPos() override;

  static DTAreaPos* Instance() { return s_instance; }

  std::string_view GetDataTableName() const override { return "AreaPos"; }

  // Throws DataTableError for a position the table lacks.
  const ConfigPB::AreaPos& GetAreaPos(int posId) const;

  const std::unordered_map<int, const ConfigPB::AreaPos*>& dicAreaPos() const {
    return m_dicAreaPos;
  }

 private:
  std::unordered_map<int, const ConfigPB::AreaPos*> m_dicAreaPos;
  static inline DTAreaPos* s_instance = nullptr;
};

}  // namespace game
