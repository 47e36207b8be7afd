#pragma once

#include <unordered_map>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// AreaInfo rows by AreaID; the table component keeps it as DTAreaUnlock.
class DTAreaInfo : public DataTableBase {
 public:
  // An AreaID listed twice throws DataTableError.
  explicit DTAreaInfo(const google::protobuf::RepeatedPtrField<ConfigPB::AreaInfo>& rows);
  ~DTAreaInfo() override;

  static DTAreaInfo* Instance() { return s_instance; }

  std::string_view GetDataTableName() const override { return "DTAreaUnlock"; }
  std::optional<std::vector<std::string>> GetRefResources() const override { return std::nullopt; }

  // Throws DataTableError for an area the table lacks.
  const ConfigPB::AreaInfo& GetAreaInfo(int areaIndex) const;
  // The number of AreaInfo rows (whatever their ids); per-area arrays are sized by it.
  int BigAreaCount() const { return m_bigAreaCount; }

  const std::unordered_map<int, const ConfigPB::AreaInfo*>& dicAreaInfo() const {
    return m_dicAreaInfo;
  }

 private:
  std::unordered_map<int, const ConfigPB::AreaInfo*> m_dicAreaInfo;
  int m_bigAreaCount = 0;
  static inline DTAreaInfo* s_instance = nullptr;
};

}  // namespace game
