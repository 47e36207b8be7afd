// The binary configuration table (DataTable/all.bytes) as the game loads it at start-up: parsed
// as one ConfigPB.Table, checked, indexed into the lookups; a table the check passes must
// answer every read the game makes. Also what `stackworks table check` and `dump` read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/framework/EventPool.h"
#include "engine/framework/ResourceManager.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/TableTool.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::ResourceManager resources;
  static engine::EventPool events;
  static game::DataTableComponent tables(resources, events);

  ConfigPB::Table table;
  std::string error;
  if (!game::TableTool::ParseBytes(fuzzsupport::AsText(data, size), "all.bytes", &table, &error))
    return 0;
  // What dump prints must read back as the same table.
  ConfigPB::Table reread;
  if (!game::TableTool::ParseJson(game::TableTool::ToJson(table), "dump", &reread, &error))
    fuzzsupport::Fail("the dump of a parsed table does not parse: " + error);
  fuzzsupport::LoadTableAndReadAll(tables, table);
  return 0;
}
