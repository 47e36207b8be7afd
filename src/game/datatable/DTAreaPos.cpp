/*
 * Builds a PosID index of pointers into the caller's rows, so the rows must stay alive and
 * unchanged as long as the table. A missing id is an exception, not a null.
 */
#include "game/datatable/DTAreaPos.h"

#include <string>

#include "game/datatable/DataTableError.h"

namespace game {

DTAreaPos::DTAreaPos(const google::protobuf::RepeatedPtrField<ConfigPB::AreaPos>& rows) {
  m_dicAreaPos.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const ConfigPB::AreaPos& row = rows.Get(i);
    if (!m_dicAreaPos.emplace(row.posid(), &row).second)
      throw DataTableError("AreaPos[" + std::to_string(i) +
                           "].PosID = " + std::to_string(row.posid()) + ": duplicate PosID");
  }
  // Reached only when every PosID was unique; a failed load never becomes the instance.
  s_instance = this;
}

DTAreaPos::~DTAreaPos() {
  if (s_instance == this) s_instance = nullptr;
}

const ConfigPB::AreaPos& DTAreaPos::GetAreaPos(int posId) const {
  const auto it = m_dicAreaPos.find(posId);
  if (it == m_dicAreaPos.end())
    throw DataTableError("AreaPos: no row with PosID " + std::to_string(posId));
  return *it->second;
}

}  // namespace game
