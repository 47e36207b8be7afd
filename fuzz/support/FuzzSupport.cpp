/*
 * Gives the fuzz targets their common ground: quiet logs, the shipped table, a scratch directory
 * and a way to stop on a broken promise. The table and the directory are function-local statics,
 * built on first use and shared for the rest of the process. LoadTableAndReadAll holds the main
 * check: it builds the lookups, then replays reads over player keys, areas and positions, and a
 * standard exception from any of them ends in Fail. A refused table is an ordinary outcome and
 * returns false.
 */
#include "support/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <google/protobuf/stubs/logging.h>
#include <unistd.h>

#include "engine/app/EngineServices.h"
#include "engine/core/Log.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTItemStack.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DTPlayer.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/TableTool.h"
#include "game/procedure/GameEntry.h"

namespace fuzzsupport {

void QuietLog() {
  google::protobuf::SetLogHandler(nullptr);
  engine::Log::SetConsoleEnabled(false);
  engine::Log::SetEngineLogEnabled(false);
}

const ConfigPB::Table& ShippedTable() {
  static const ConfigPB::Table table = [] {
    const std::filesystem::path dir =
        std::filesystem::path(STACKWORKS_SOURCE_DIR) / "content" / "DataTable";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no specified order, so sorting gives the compile the same file order
    // on each run.
    std::sort(files.begin(), files.end());
    ConfigPB::Table compiled;
    std::string error;
    if (!game::TableTool::CompileFiles(files, &compiled, &error))
      Fail("the shipped table does not compile: " + error);
    return compiled;
  }();
  return table;
}

namespace {

struct Scratch {
  std::filesystem::path path;
  Scratch() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    // The error_code form answers false instead of throwing when the directory is missing, which
    // leads to the system's temporary directory.
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "stackworks-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create a scratch directory");
    path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::filesystem::path& ScratchDir() {
  static const Scratch scratch;
  return scratch.path;
}

namespace {

void ReadPlayerKeys(const game::DTPlayer& player) {
  using Kind = game::DTPlayer::ValueKind;
  for (game::DTPlayer::DTPlayerValueKey key : game::DTPlayer::AllKeys()) {
    switch (game::DTPlayer::KindOf(key)) {
      case Kind::Int:
        (void)player.GetInt(key);
        break;
      case Kind::Time:
        (void)player.GetTime(key);
        break;
      case Kind::String:
        (void)player.GetString(key);
        break;
      case Kind::Unread:
        break;
    }
  }
}

void ReadAreas(const game::DataTableComponent& tables) {
  const game::DTAreaInfo& areas = *tables.DTAreaUnlock();
  for (int area = 0; area < areas.BigAreaCount(); ++area) {
    (void)areas.GetAreaInfo(area);
    for (int type = ConfigPB::NorItem; type < ConfigPB::ItemMax; ++type)
      (void)tables.DTItem()->GetItem(area, static_cast<ConfigPB::ItemType>(type));
    // The bound is exclusive, so effects from 0 up to but not including BuffEffectCollectCoins are
    // read.
    for (int effect = 0; effect < ConfigPB::BuffEffectCollectCoins; ++effect)
      (void)tables.DTBuff()->GetBuffAllLevel(area, static_cast<ConfigPB::BuffEffectType>(effect));
    const auto& capacity =
        tables.DTBuff()->GetBuffAllLevel(area, ConfigPB::BuffEffectLeadingCapacity);
    // The stack layouts are keyed by the levels of this track: a row with bufflevel 3 in area 2
    // leads to GetItemStack(2, 3).
    for (const ConfigPB::Buff* level : capacity)
      (void)tables.DTItemStack()->GetItemStack(area, level->bufflevel());
  }
}

void ReadPositions(const game::DataTableComponent& tables, const ConfigPB::Table& table) {
  for (const ConfigPB::AreaPos& row : table.areapos()) {
    (void)tables.DTAreaPos()->GetAreaPos(row.posid());
    // A dependposid of 0 means the position depends on no other, so there is nothing to look up.
    if (row.dependposid() != 0) (void)tables.DTAreaPos()->GetAreaPos(row.dependposid());
    if (!row.unlocktip().empty())
      (void)tables.DTLocalization()->GetString(ConfigPB::Global, row.unlocktip());
  }
}

}  // namespace

bool LoadTableAndReadAll(game::DataTableComponent& tables, const ConfigPB::Table& table) {
  const std::string error = tables.InitDataTables(table, engine::Language::English);
  if (!error.empty()) {
    // A refused load must leave the component not ready; otherwise the game could read from a
    // table that failed its check.
    if (tables.IsTableReady()) Fail("a refused table left its lookups behind: " + error);
    return false;
  }
  try {
    ReadPlayerKeys(*tables.DTPlayer());
    ReadAreas(tables);
    ReadPositions(tables, tables.Cfgs());
    (void)tables.DTLocalization()->GetString(ConfigPB::Global, "FREE");
  } catch (const std::exception& e) {
    Fail(std::string("a table that passed the check broke a read the game makes: ") + e.what());
  }
  return true;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

DeviceWorld::DeviceWorld() {
  // The services carry the addresses of this object's members, so the object must stay alive and
  // in place while the game components use them.
  engine::EngineServices services;
  services.event = &events;
  services.setting = &settings;
  services.keyValues = &kv;
  game::GameEntry::InitBuiltinComponents(services);
}

}  // namespace fuzzsupport
