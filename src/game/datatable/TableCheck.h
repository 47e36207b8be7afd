#pragma once

#include <filesystem>
#include <string_view>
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

  // Every asset the table names that the game loads (the player and maker staff prefabs,
  // item meshes and materials, sounds) is a file under `contentRoot`, resolved as the game resolves
  // it
  // ("Assets/" dropped, "<name>.json" for a name without extension).
  // The file an asset path names under `contentRoot`, as the resource manager finds it; empty
  // when the path is empty, absolute or climbs out of the root.
  static std::filesystem::path AssetFile(const std::filesystem::path& contentRoot,
                                         std::string_view assetPath);
  static std::vector<TableViolation> CheckAssets(const ConfigPB::Table& table,
                                                 const std::filesystem::path& contentRoot);
};

}  // namespace game
