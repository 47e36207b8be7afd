/*
 * Indexes the rows by AreaID as pointers into the caller's repeated field, which must therefore
 * outlive the table unchanged. Lookups throw instead of returning null.
 */
#include "game/datatable/DTAreaInfo.h"

#include <string>

#include "game/datatable/DataTableError.h"

namespace game {

DTAreaInfo::DTAreaInfo(const google::protobuf::RepeatedPtrField<ConfigPB::AreaInfo>& rows)
    : m_bigAreaCount(rows.size()) {
  m_dicAreaInfo.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const ConfigPB::AreaInfo& row = rows.Get(i);
    // emplace keeps the first row and returns false for a repeated id.
    if (!m_dicAreaInfo.emplace(row.areaid(), &row).second)
      throw DataTableError("AreaInfo[" + std::to_string(i) +
                           "].AreaID = " + std::to_string(row.areaid()) + ": duplicate AreaID");
  }
  // Set last, so a throw above leaves the earlier instance in place.
  s_instance = this;
}

DTAreaInfo::~DTAreaInfo() {
  if (s_instance == this) s_instance = nullptr;
}

const ConfigPB::AreaInfo& DTAreaInfo::GetAreaInfo(int areaIndex) const {
  const auto it = m_dicAreaInfo.find(areaIndex);
  if (it == m_dicAreaInfo.end())
    throw DataTableError("AreaInfo: no row with AreaID " + std::to_string(areaIndex));
  return *it->second;
}

}  // namespace game
