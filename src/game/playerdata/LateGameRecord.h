#pragma once

#include <string>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"

namespace game {

// A save record of a finished map, built from the configuration table: every position of every
// area unlocked (in an order that respects each position's dependency) and fully paid, both
// parts of every area open, every buff at its last level, every guide finished and gold to
// spare. Benchmarks and the late-game tests start from it; what the map fills at run time
// (piles, stacks, hired staff) follows from playing it.
class LateGameRecord {
 public:
  static constexpr int kGold = 100'000'000;

  // False, with the reason in `error`, when the table cannot give such a record (a position
  // whose dependency is missing or circular).
  static bool Build(const ConfigPB::Table& table, Msg::PlayerData& out, std::string* error);
};

}  // namespace game
