#pragma once

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"

namespace game {

// Row helpers on the parsed table for the rows that get no lookup of their own.
class DataTableExtension {
 public:
  // The first Sound row whose Id equals `id`, in file order, or null when none has it.
  static const ConfigPB::Sound* GetRow(
      const google::protobuf::RepeatedPtrField<ConfigPB::Sound>& cfgTable, int id);
};

}  // namespace game
