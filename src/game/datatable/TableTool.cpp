/*
 * Turns JSON row lists into one binary ConfigPB.Table file, prints such a file back as JSON, and
 * checks it against the table rules and, on request, the game's content. The three Run functions
 * are the command level: they own the output streams and exit status, while the functions below
 * them return false, or a non-empty text, with the fault. Data for a compile flows from bounded
 * file reads through a shape check and protobuf's JSON parser into one merged table, which is then
 * written through a temporary file. Compiling does not apply the TableCheck rules; that is the
 * check command's work.
 */
#include "game/datatable/TableTool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include <fmt/format.h>
#include <google/protobuf/util/json_util.h>
#include <nlohmann/json.hpp>

#include "engine/app/EngineComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/datatable/TableCheck.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapSceneCheck.h"
#include "game/procedure/AssetUtility.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureChangeScene.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// The phrases are built to follow a path in an error line. The symlink case can only come from a
// status taken without following links, as RefuseOutput does; ReadWholeFile follows them.
const char* FileKind(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a directory";
    case fs::file_type::symlink:
      return "a symbolic link";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

// At most kMaxInputBytes of a regular file; anything else is refused before it is opened
// (opening a FIFO would wait for a writer, a device may never end).
bool ReadWholeFile(const fs::path& file, std::string* bytes, std::string* error) {
  std::error_code ec;
  // Follows symbolic links, so a link to a regular file is accepted as input and the kind tested
  // below is that of its target.
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    *error = fmt::format("{}: cannot open the file: no such file", file.string());
    return false;
  }
  if (!fs::is_regular_file(status)) {
    *error = fmt::format("{}: {}, not a regular file", file.string(), FileKind(status.type()));
    return false;
  }
  const uintmax_t size = fs::file_size(file, ec);
  // A size that cannot be measured is not an error here: the bounded read below still enforces the
  // limit.
  if (!ec && size > TableTool::kMaxInputBytes) {
    *error = fmt::format("{}: {} bytes, larger than the {} MiB an input may have", file.string(),
                         size, TableTool::kMaxInputBytes >> 20);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = fmt::format("{}: cannot open the file", file.string());
    return false;
  }
  // Read one byte past the bound, in case the file grew after it was measured.
  bytes->assign(static_cast<size_t>(TableTool::kMaxInputBytes) + 1, '\0');
  in.read(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  // Only bad() is tested, because a file shorter than the buffer sets eofbit and failbit on a
  // perfectly good read.
  if (in.bad()) {
    *error = fmt::format("{}: read error", file.string());
    return false;
  }
  // gcount() is the true length. A file of 16777216 bytes passes, while one that fills all
  // 16777217 bytes of the buffer is over the bound and is refused next.
  bytes->resize(static_cast<size_t>(in.gcount()));
  if (bytes->size() > TableTool::kMaxInputBytes) {
    *error = fmt::format("{}: larger than the {} MiB an input may have", file.string(),
                         TableTool::kMaxInputBytes >> 20);
    return false;
  }
  return true;
}

// Protobuf's JSON parser takes a field under its schema name or its JSON name, so both must be
// found here; otherwise a list written under the other spelling would skip the shape check. Null
// means the key is unknown.
const FieldDescriptor* FieldOf(const Descriptor& message, const std::string& key) {
  if (const FieldDescriptor* field = message.FindFieldByName(key)) return field;
  for (int i = 0; i < message.field_count(); ++i)
    if (message.field(i)->json_name() == key) return message.field(i);
  return nullptr;
}

// A JSON null counts as "a single value", so null in place of a list or a row is reported as a
// fault.
const char* JsonKind(const nlohmann::json& value) {
  return value.is_object() ? "an object" : value.is_array() ? "a list" : "a single value";
}

// The shape protobuf's parser takes without dropping anything: objects for messages, lists
// for repeated fields, single values for the rest. Unknown keys and wrong value types are
// left to the parser, whose message names them.
std::string ShapeFault(const nlohmann::json& value, const Descriptor& message,
                       const std::string& where);

// Checks one value: a plain field, or one element of a repeated field. It and ShapeFault call each
// other to descend through nested messages, and `where` grows into the path shown to the user.
std::string ValueFault(const nlohmann::json& value, const FieldDescriptor& field,
                       const std::string& where) {
  if (field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
    return value.is_object()
               ? ShapeFault(value, *field.message_type(), where)
               : fmt::format("{} is {}; each row must be an object", where, JsonKind(value));
  if (value.is_object() || value.is_array())
    return fmt::format("{} is {}; it must be a single value", where, JsonKind(value));
  return {};
}

// Returns the first fault found, or an empty string when the shape fits. For {"AreaInfo": {"x":
// 1}} the member is an object where the field is repeated, so the result is "AreaInfo is an
// object; it must be a list of row objects ([{...}, {...}])".
std::string ShapeFault(const nlohmann::json& value, const Descriptor& message,
                       const std::string& where) {
  if (!value.is_object())
    return fmt::format("{} is {}; it must be an object", where.empty() ? "the file" : where,
                       JsonKind(value));
  for (const auto& [key, member] : value.items()) {
    const FieldDescriptor* field = FieldOf(message, key);
    if (!field) continue;
    // The root has an empty path, so its keys stand alone; deeper ones are joined by dots, and
    // list elements get an index, as in "AreaInfo[2].x" for the third row.
    const std::string at = where.empty() ? key : where + "." + key;
    if (!field->is_repeated()) {
      if (std::string fault = ValueFault(member, *field, at); !fault.empty()) return fault;
      continue;
    }
    if (!member.is_array())
      return fmt::format("{} is {}; it must be a list{}", at, JsonKind(member),
                         field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE
                             ? " of row objects ([{...}, {...}])"
                             : " of values");
    for (size_t i = 0; i < member.size(); ++i)
      if (std::string fault = ValueFault(member[i], *field, fmt::format("{}[{}]", at, i));
          !fault.empty())
        return fault;
  }
  return {};
}

// A new file beside `file`, created exclusively (never through a link left in its place).
struct TempFile {
  fs::path path;
  // -1 until CreateTempBeside succeeds. There is no destructor: whoever receives the struct must
  // close the descriptor and rename or remove the path.
  int fd = -1;
};

// The temporary file has to be in the target's own folder, since a rename cannot cross file
// systems. For "out/t.bin" the pattern is "out/.t.bin.XXXXXX".
bool CreateTempBeside(const fs::path& file, TempFile* temp, std::string* error) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string pattern = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  // mkstemp overwrites the six X characters in the string's own buffer, so afterwards `pattern`
  // holds the real name.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    *error = fmt::format("{}: cannot create a temporary file in {}: {}", file.string(),
                         dir.string(), std::strerror(errno));
    return false;
  }
  temp->path = pattern;
  temp->fd = fd;
  return true;
}

// write() may take fewer bytes than offered, so the loop goes on from `done`: if 20000 of 30000
// bytes are taken, the next call offers the last 10000. An interrupted call is repeated, and a
// result of zero counts as failure so that the loop cannot spin.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The map scene the game loads, with the component types the game registers.
bool CheckMapScene(const ConfigPB::Table& table, const fs::path& contentDir,
                   std::vector<std::string>* faults) {
  const fs::path file = TableCheck::AssetFile(
      contentDir, AssetUtility::GetSceneAsset(ProcedureChangeScene::kGameScene));
  // The component types are registered before the load because LoadFile is handed this registry to
  // read the scene with.
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Default();
  engine::RegisterEngineComponents(registry);
  GameLauncher::RegisterGameComponentTypes();
  const engine::PrefabLoadResult loaded = engine::Prefab::LoadFile(file, registry);
  if (!loaded.ok()) {
    faults->push_back(fmt::format("{}: {}", file.string(), loaded.error.ToString()));
    return false;
  }
  // Each stage needs the one before it, so a failed load, a failed populate or a missing root ends
  // the check with a single fault. Once the root is found, the faults of both map checks are
  // gathered together.
  engine::Scene scene(ProcedureChangeScene::kGameScene);
  engine::LoadError error;
  if (!scene.Populate(*loaded.prefab, &error)) {
    faults->push_back(fmt::format("{}: {}", file.string(), error.ToString()));
    return false;
  }
  const MapEntityRoot* root = scene.FindObjectOfType<MapEntityRoot>(true);
  if (!root) {
    faults->push_back(fmt::format("{}: Map scene: no MapEntityRoot", file.string()));
    return false;
  }
  // The rows are pointers into `table`, not copies, so they are valid only while the table is
  // alive and unchanged.
  MapSceneCheck::PositionRows rows;
  for (const ConfigPB::AreaPos& row : table.areapos()) rows.emplace(row.posid(), &row);
  std::vector<std::string> found = MapSceneCheck::Run(*root, rows, table.areainfo_size());
  for (std::string& fault : MapSceneCheck::CheckGuides(*root)) found.push_back(std::move(fault));
  for (const std::string& fault : found) faults->push_back(file.string() + ": " + fault);
  return found.empty();
}

}  // namespace

bool TableTool::ParseJson(std::string_view json, std::string_view source, ConfigPB::Table* out,
                          std::string* error) {
  // The false argument turns off exceptions: malformed text yields a discarded value, which is
  // tested next.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) {
    *error = fmt::format("{}: not JSON text", source);
    return false;
  }
  // Must come before protobuf's parser, which would accept some misshapen lists and lose their
  // rows.
  if (std::string fault = ShapeFault(doc, *ConfigPB::Table::descriptor(), ""); !fault.empty()) {
    *error = fmt::format("{}: {}", source, fault);
    return false;
  }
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

bool TableTool::CompileFiles(const std::vector<fs::path>& files, ConfigPB::Table* out,
                             std::string* error) {
  if (files.empty()) {
    *error = "no JSON files given";
    return false;
  }
  // Whatever the caller had in `out` is dropped. If a later file fails, the rows merged from
  // earlier files stay in it, so the result is usable only when true is returned.
  out->Clear();
  for (const fs::path& file : files) {
    std::string text;
    if (!ReadWholeFile(file, &text, error)) return false;
    ConfigPB::Table part;
    if (!ParseJson(text, file.string(), &part, error)) return false;
    // MergeFrom appends repeated fields and does not look for duplicates: a file given twice adds
    // its rows twice.
    out->MergeFrom(part);
  }
  return true;
}

bool TableTool::ParseBytes(std::string_view bytes, std::string_view source, ConfigPB::Table* out,
                           std::string* error) {
  // The size test comes first because ParseFromArray takes an int; within the bound the cast
  // cannot overflow.
  if (bytes.size() > kMaxInputBytes ||
      !out->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    *error = fmt::format("{}: not a serialized ConfigPB.Table message", source);
    return false;
  }
  return true;
}

bool TableTool::ReadTableFile(const fs::path& file, ConfigPB::Table* out, std::string* error) {
  std::string bytes;
  return ReadWholeFile(file, &bytes, error) && ParseBytes(bytes, file.string(), out, error);
}

std::string TableTool::RefuseOutput(const fs::path& output, const std::vector<fs::path>& inputs) {
  std::error_code ec;
  // Looks at the name itself, not at what a link points to, so a symbolic link is refused even
  // when its target is a regular file. A name that does not exist yet passes.
  const fs::file_status status = fs::symlink_status(output, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status))
    return fmt::format("{} is {}; the output must be a regular file or a new name", output.string(),
                       FileKind(status.type()));
  for (const fs::path& input : inputs) {
    std::error_code same;
    // Compares file identity rather than text, so "./a.json" and "a.json", or two hard links,
    // count as the same file. A comparison that ends in an error counts as no match.
    if (fs::equivalent(output, input, same) && !same)
      return fmt::format("{} is also an input; writing it would destroy the source",
                         output.string());
  }
  return {};
}

bool TableTool::WriteTableFile(const ConfigPB::Table& table, const fs::path& file,
                               std::string* error) {
  std::string bytes;
  if (!table.SerializeToString(&bytes)) {
    *error = fmt::format("{}: the table could not be serialized", file.string());
    return false;
  }
  // Only the kind of the target is tested here, with no inputs to compare; RunCompile has already
  // compared the output with its sources.
  if (std::string refused = RefuseOutput(file, {}); !refused.empty()) {
    *error = refused;
    return false;
  }
  std::error_code ec;
  // A failure here is not reported at once: without the folder, creating the temporary file fails
  // and gives the reason.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // Written to a new file beside the target and renamed over it: a reader never sees half a
  // table, and whatever stood at the name is replaced, never written through.
  TempFile temp;
  if (!CreateTempBeside(file, &temp, error)) return false;
  // mkstemp makes the file private; the table is not.
  const bool written =
      ::fchmod(temp.fd, 0644) == 0 && WriteAll(temp.fd, bytes) && ::fsync(temp.fd) == 0;
  // Saved before close(), which may set errno itself. The message uses this value when writing
  // failed, and the current errno when only the close failed.
  const int writeErrno = errno;
  const bool closed = ::close(temp.fd) == 0;
  if (!written || !closed) {
    *error = fmt::format("{}: cannot write the file: {}", temp.path.string(),
                         std::strerror(written ? errno : writeErrno));
    fs::remove(temp.path, ec);
    return false;
  }
  // Comes after fsync and close, so the target name is switched only to contents that were already
  // flushed to disk.
  fs::rename(temp.path, file, ec);
  if (ec) {
    *error = fmt::format("{}: cannot replace the file: {}", file.string(), ec.message());
    fs::remove(temp.path, ec);
    return false;
  }
  return true;
}

std::string TableTool::ToJson(const ConfigPB::Table& table) {
  google::protobuf::util::JsonPrintOptions options;
  options.add_whitespace = true;
  // Keeps the schema's spelling instead of lowerCamelCase, so a dump uses the same names as the
  // schema.
  options.preserve_proto_field_names = true;
  std::string json;
  // Printing a valid message does not fail; an empty text would only mean an empty table.
  (void)google::protobuf::util::MessageToJsonString(table, &json, options);
  return json;
}

bool TableTool::CheckContent(const ConfigPB::Table& table, const fs::path& contentDir,
                             std::vector<std::string>* faults) {
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) {
    faults->push_back(fmt::format("{}: not a content directory", contentDir.string()));
    return false;
  }
  // `faults` may already hold entries from the caller, so success means that nothing was added:
  // with 3 entries before and 3 after, the content fits.
  const size_t before = faults->size();
  for (const TableViolation& v : TableCheck::CheckAssets(table, contentDir))
    faults->push_back(v.ToString());
  // The return value is not needed, since each failure also adds a fault and the count below sees
  // it. The scene is checked even when assets are missing.
  CheckMapScene(table, contentDir, faults);
  return faults->size() == before;
}

int TableTool::RunCompile(const std::vector<fs::path>& files, const fs::path& output,
                          std::ostream& out, std::ostream& err) {
  // Tested before any source is read, so a bad output name costs no work and touches no file.
  if (std::string refused = RefuseOutput(output, files); !refused.empty()) {
    err << "table compile: " << refused << "\n";
    return 1;
  }
  ConfigPB::Table table;
  std::string error;
  // The short circuit keeps a failed compile from writing, so an existing output stays as it was.
  if (!CompileFiles(files, &table, &error) || !WriteTableFile(table, output, &error)) {
    err << "table compile: " << error << "\n";
    return 1;
  }
  out << fmt::format("table compile: {} files -> {} ({} bytes)\n", files.size(), output.string(),
                     table.ByteSizeLong());
  return 0;
}

int TableTool::RunDump(const fs::path& file, std::ostream& out, std::ostream& err) {
  ConfigPB::Table table;
  std::string error;
  if (!ReadTableFile(file, &table, &error)) {
    err << "table dump: " << error << "\n";
    return 1;
  }
  out << ToJson(table);
  return 0;
}

int TableTool::RunCheck(const fs::path& file, std::ostream& out, std::ostream& err,
                        const fs::path& contentDir) {
  ConfigPB::Table table;
  std::string error;
  if (!ReadTableFile(file, &table, &error)) {
    err << "table check: " << error << "\n";
    return 1;
  }
  std::vector<std::string> faults;
  for (const TableViolation& violation : TableCheck::Run(table))
    faults.push_back(violation.ToString());
  // Runs even when the table rules were broken, so one run lists both sorts of fault.
  if (!contentDir.empty()) CheckContent(table, contentDir, &faults);
  for (const std::string& fault : faults) err << fault << "\n";
  if (!faults.empty()) return 1;
  out << (contentDir.empty() ? "table ok\n" : "table ok; it fits the content\n");
  return 0;
}

}  // namespace game
