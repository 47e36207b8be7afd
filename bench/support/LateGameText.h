#pragma once

// The late-game record of the build's table (every position open, every buff at its last
// level), as the device store keeps it; empty with `error` set when the table cannot be read.

#include <string>

#include "game/datatable/TableTool.h"
#include "game/playerdata/LateGameRecord.h"
#include "game/playerdata/PlayerDataText.h"
#include "support/HeadlessGame.h"

namespace benchsupport {

inline std::string LateGameText(std::string* error) {
  ConfigPB::Table table;
  if (!game::TableTool::ReadTableFile(ContentRoot() / "DataTable" / "all.bytes", &table, error))
    return {};
  Msg::PlayerData record;
  if (!game::LateGameRecord::Build(table, record, error)) return {};
  return game::PlayerDataText::Encode(record);
}

}  // namespace benchsupport
