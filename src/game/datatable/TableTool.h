#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "PbDataTable.pb.h"

namespace game {

// The designers' tool for the configuration table: JSON sources in, the binary table out.
// Sources are protobuf JSON of ConfigPB.Table holding the row lists of one kind each
// (AreaInfo.json: {"AreaInfo": [...]}); they are merged in the order given.
class TableTool {
 public:
  // Parses one JSON source; false with `error` naming `source` and the parser's message.
  static bool ParseJson(std::string_view json, std::string_view source, ConfigPB::Table* out,
                        std::string* error);
  // Reads and merges the files; row lists of the same kind are appended in file order.
  static bool CompileFiles(const std::vector<std::filesystem::path>& files, ConfigPB::Table* out,
                           std::string* error);

  // The binary table: exactly one serialized Table message.
  static bool ParseBytes(std::string_view bytes, std::string_view source, ConfigPB::Table* out,
                         std::string* error);
  static bool ReadTableFile(const std::filesystem::path& file, ConfigPB::Table* out,
                            std::string* error);
  static bool WriteTableFile(const ConfigPB::Table& table, const std::filesystem::path& file,
                             std::string* error);

  // Pretty protobuf JSON with the schema's field names; ParseJson reads it back.
  static std::string ToJson(const ConfigPB::Table& table);

  // The three commands. Each returns the exit status (0 ok, 1 failure) and writes its output
  // to `out` and its faults to `err`, one line each.
  static int RunCompile(const std::vector<std::filesystem::path>& files,
                        const std::filesystem::path& output, std::ostream& out, std::ostream& err);
  static int RunDump(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
  static int RunCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
};

}  // namespace game
