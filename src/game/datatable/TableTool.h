#pragma once

#include <cstdint>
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
//
// Inputs are regular files of at most kMaxInputBytes (a device, a FIFO or a directory is
// refused before it is read). The output is written through a new file in its folder and
// renamed over the target, and is refused when it is one of the inputs or exists as anything
// but a regular file.
class TableTool {
 public:
  static constexpr uintmax_t kMaxInputBytes = 16u << 20;  // 16 MiB; the shipped table is ~30 KB

  // Parses one JSON source; false with `error` naming `source` and the fault. Every row list
  // must be a JSON list of objects, and every repeated column a list of values: protobuf's
  // parser would drop rows written any other way without a word.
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
  // Why `output` may not be written over, given the inputs; empty when it may.
  static std::string RefuseOutput(const std::filesystem::path& output,
                                  const std::vector<std::filesystem::path>& inputs);

  // Pretty protobuf JSON with the schema's field names; ParseJson reads it back.
  static std::string ToJson(const ConfigPB::Table& table);

  // The table against the content it ships with: asset files and the map scene (the check
  // the game runs before it builds the map). One line per fault in `faults`.
  static bool CheckContent(const ConfigPB::Table& table, const std::filesystem::path& contentDir,
                           std::vector<std::string>* faults);

  // The three commands. Each returns the exit status (0 ok, 1 failure) and writes its output
  // to `out` and its faults to `err`, one line each. `contentDir` empty: the table alone.
  static int RunCompile(const std::vector<std::filesystem::path>& files,
                        const std::filesystem::path& output, std::ostream& out, std::ostream& err);
  static int RunDump(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
  static int RunCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err,
                      const std::filesystem::path& contentDir = {});
};

}  // namespace game
