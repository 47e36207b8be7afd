/*
 * Finds a Sound row by linear scan; the pointer lasts as long as the caller's row.
 */
#include "game/datatable/DataTableExtension.h"

namespace game {

const ConfigPB::Sound* DataTableExtension::GetRow(
    const google::protobuf::RepeatedPtrField<ConfigPB::Sound>& cfgTable, int id) {
  for (const ConfigPB::Sound& row : cfgTable)
    if (row.id() == id) return &row;
  return nullptr;
}

}  // namespace game
