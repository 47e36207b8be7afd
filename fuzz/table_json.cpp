// The table sources as `stackworks table compile` and `check` read them: one JSON file of
// ConfigPB.Table rows. The fuzzed file stands in for the shipped file of every row kind it
// lists (the other kinds stay as shipped), so inputs reach the check and the lookups with a
// table that is otherwise whole; it is also compiled and checked alone through the commands.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "engine/framework/EventPool.h"
#include "engine/framework/ResourceManager.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/TableTool.h"
#include "support/FuzzSupport.h"

namespace {

// The shipped table with every row list that `part` holds replaced by the part's rows.
ConfigPB::Table ShippedWith(const ConfigPB::Table& part) {
  ConfigPB::Table table = fuzzsupport::ShippedTable();
  const google::protobuf::Descriptor* descriptor = table.GetDescriptor();
  const google::protobuf::Reflection* reflection = table.GetReflection();
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const google::protobuf::FieldDescriptor* field = descriptor->field(i);
    if (field->is_repeated() && reflection->FieldSize(part, field) > 0)
      reflection->ClearField(&table, field);
  }
  table.MergeFrom(part);
  return table;
}

void RunCommandsOn(std::string_view json) {
  const std::filesystem::path source = fuzzsupport::ScratchDir() / "Fuzzed.json";
  const std::filesystem::path bytes = fuzzsupport::ScratchDir() / "all.bytes";
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(json.data(), static_cast<std::streamsize>(json.size()));
  }
  std::ostringstream out, err;
  if (game::TableTool::RunCompile({source}, bytes, out, err) == 0)
    (void)game::TableTool::RunCheck(bytes, out, err);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  (void)fuzzsupport::ShippedTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::ResourceManager resources;
  static engine::EventPool events;
  static game::DataTableComponent tables(resources, events);

  const std::string_view json = fuzzsupport::AsText(data, size);
  RunCommandsOn(json);

  ConfigPB::Table part;
  std::string error;
  if (!game::TableTool::ParseJson(json, "Fuzzed.json", &part, &error)) return 0;
  const ConfigPB::Table table = ShippedWith(part);
  // The game reads the compiled bytes, not the merged message.
  std::string compiled;
  if (!table.SerializeToString(&compiled)) fuzzsupport::Fail("a parsed table does not serialize");
  ConfigPB::Table loaded;
  if (!game::TableTool::ParseBytes(compiled, "all.bytes", &loaded, &error))
    fuzzsupport::Fail("a compiled table does not parse: " + error);
  fuzzsupport::LoadTableAndReadAll(tables, loaded);
  return 0;
}
