#pragma once

#include <vector>

#include "PbDataTable.pb.h"
#include "game/datatable/TableViolation.h"

namespace game {

// Every rule the configuration table must keep for the lookups and the game to read it
// without fallbacks: keys unique, areas numbered 0..n-1 with all three item types, upgrade
// tracks with levels from 0 and a last level of Cost 0, a stack layout for every capacity
// level, settings keys present and numeric, localization modules in range with English texts,
// references (areas, positions, tips) that exist. Runs at start-up and in `stackworks table
// check`; both report every violation, in row-kind order.
class TableCheck {
 public:
  static std::vector<TableViolation> Run(const ConfigPB::Table& table);
};

}  // namespace game
