#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "PbDataTable.pb.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/SettingStore.h"

namespace fuzzsupport {

// The fuzzer's input as text (any bytes).
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Once per target, before the first input: the console log off (a line per input would be most
// of the run's time), errors still counted.
void QuietLog();

// The shipped configuration table, compiled once from the JSON sources of the tree, exactly as
// `stackworks table compile` does. Stops the fuzzer when the sources do not compile.
const ConfigPB::Table& ShippedTable();

// A fresh directory for one fuzzer process, on a memory file system when there is one, removed
// at exit.
const std::filesystem::path& ScratchDir();

// A broken promise of the code under test (not a refused input): prints `what` and aborts, so
// that libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& what);

// The device stores and the event pool the game's managers talk to, on a real device.db in
// the scratch directory, handed to GameEntry as the game's built-in components.
struct DeviceWorld {
  DeviceWorld();
  engine::DeviceDatabase db{ScratchDir()};
  engine::KeyValueStore kv{db};
  engine::SettingStore settings{db};
  engine::EventPool events;
};

}  // namespace fuzzsupport

namespace game {
class DataTableComponent;
}

namespace fuzzsupport {

// Builds the lookups from `table` as the game does at start-up (check, then index). When the
// check passes, every read the check promises the game (each area's info, items, upgrade
// tracks and stack layouts, each settings key, each position and its dependency) must answer:
// a throw there is a Fail. Returns whether the table was accepted.
bool LoadTableAndReadAll(game::DataTableComponent& tables, const ConfigPB::Table& table);

}  // namespace fuzzsupport
