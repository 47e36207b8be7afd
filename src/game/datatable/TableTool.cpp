#include "game/datatable/TableTool.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include <fmt/format.h>
#include <google/protobuf/util/json_util.h>

#include "game/datatable/TableCheck.h"

namespace game {
namespace {

bool ReadWholeFile(const std::filesystem::path& file, std::string* bytes, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = fmt::format("{}: cannot open the file", file.string());
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    *error = fmt::format("{}: read error", file.string());
    return false;
  }
  *bytes = std::move(buffer).str();
  return true;
}

}  // namespace

bool TableTool::ParseJson(std::string_view json, std::string_view source, ConfigPB::Table* out,
                          std::string* error) {
  google::protobuf::util::JsonParseOptions options;
  options.ignore_unknown_fields = false;  // a misspelt field is a fault, not a silent zero
  const auto status = google::protobuf::util::JsonStringToMessage(
      google::protobuf::StringPiece(json.data(), json.size()), out, options);
  if (!status.ok()) {
    *error = fmt::format("{}: {}", source, status.message().as_string());
    return false;
  }
  return true;
}

bool TableTool::CompileFiles(const std::vector<std::filesystem::path>& files, ConfigPB::Table* out,
                             std::string* error) {
  if (files.empty()) {
    *error = "no JSON files given";
    return false;
  }
  out->Clear();
  for (const std::filesystem::path& file : files) {
    std::string text;
    if (!ReadWholeFile(file, &text, error)) return false;
    ConfigPB::Table part;
    if (!ParseJson(text, file.string(), &part, error)) return false;
    out->MergeFrom(part);
  }
  return true;
}

bool TableTool::ParseBytes(std::string_view bytes, std::string_view source, ConfigPB::Table* out,
                           std::string* error) {
  if (!out->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    *error = fmt::format("{}: not a serialized ConfigPB.Table message", source);
    return false;
  }
  return true;
}

bool TableTool::ReadTableFile(const std::filesystem::path& file, ConfigPB::Table* out,
                              std::string* error) {
  std::string bytes;
  return ReadWholeFile(file, &bytes, error) && ParseBytes(bytes, file.string(), out, error);
}

bool TableTool::WriteTableFile(const ConfigPB::Table& table, const std::filesystem::path& file,
                               std::string* error) {
  std::string bytes;
  if (!table.SerializeToString(&bytes)) {
    *error = fmt::format("{}: the table could not be serialized", file.string());
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside the target and renamed over it, so a reader never sees half a table.
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream outFile(temp, std::ios::binary | std::ios::trunc);
    if (!outFile || !outFile.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      *error = fmt::format("{}: cannot write the file", temp.string());
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    *error = fmt::format("{}: cannot replace the file: {}", file.string(), ec.message());
    return false;
  }
  return true;
}

std::string TableTool::ToJson(const ConfigPB::Table& table) {
  google::protobuf::util::JsonPrintOptions options;
  options.add_whitespace = true;
  options.preserve_proto_field_names = true;
  std::string json;
  // Printing a valid message does not fail; an empty text would only mean an empty table.
  (void)google::protobuf::util::MessageToJsonString(table, &json, options);
  return json;
}

int TableTool::RunCompile(const std::vector<std::filesystem::path>& files,
                          const std::filesystem::path& output, std::ostream& out,
                          std::ostream& err) {
  ConfigPB::Table table;
  std::string error;
  if (!CompileFiles(files, &table, &error) || !WriteTableFile(table, output, &error)) {
    err << "table compile: " << error << "\n";
    return 1;
  }
  out << fmt::format("table compile: {} files -> {} ({} bytes)\n", files.size(), output.string(),
                     table.ByteSizeLong());
  return 0;
}

int TableTool::RunDump(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  ConfigPB::Table table;
  std::string error;
  if (!ReadTableFile(file, &table, &error)) {
    err << "table dump: " << error << "\n";
    return 1;
  }
  out << ToJson(table);
  return 0;
}

int TableTool::RunCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  ConfigPB::Table table;
  std::string error;
  if (!ReadTableFile(file, &table, &error)) {
    err << "table check: " << error << "\n";
    return 1;
  }
  const std::vector<TableViolation> violations = TableCheck::Run(table);
  for (const TableViolation& violation : violations) err << violation.ToString() << "\n";
  if (!violations.empty()) return 1;
  out << "table ok\n";
  return 0;
}

}  // namespace game
