// `stackworks save decode|encode`: look at a stored save record as JSON, and turn JSON back into
// the stored text (or straight into a data directory's device.db).
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <google/protobuf/util/json_util.h>

#include "apps/CliChecks.h"
#include "apps/Commands.h"
#include "engine/core/Paths.h"
#include "engine/framework/DataDirLock.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/KeyValueStore.h"
#include "game/datatable/TableTool.h"
#include "game/playerdata/LateGameRecord.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"

namespace apps {
namespace {

// A refused input: the message says what and where; the command exits with status 1.
struct SaveCommandError {
  // Kept apart from std::exception, so only the handler in Run catches it; code that throws it has
  // to be called from a body passed to Run.
  std::string message;
};

// One key for the read-only query and for the store write, so both address the same record. As a
// namespace-scope string it also outlives the statement it is bound to.
const std::string kRecordKey(game::PlayerDataMgr::kPlayerDataKey);

// The stored text under "playerData" of `dataDir`'s device.db, read without changing the file
// (a damaged database is reported, not moved aside as the game would).
std::string ReadStoredText(const std::filesystem::path& dataDir) {
  const auto file = dataDir / std::string(engine::DeviceDatabase::kFileName);
  std::error_code ec;
  // The error_code form turns a path that is missing or cannot be examined into a plain false. The
  // throwing form would raise an exception that Run does not catch.
  if (!std::filesystem::is_regular_file(file, ec))
    throw SaveCommandError{"no device database at '" + file.string() + "'"};
  sqlite3* raw = nullptr;
  // Read-only and without the create flag, so a wrong directory never gains an empty database
  // file.
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // SQLite usually hands back a handle even when opening fails, so it is given an owner before rc
  // is looked at. Being declared before the statement's owner, it is also destroyed after it;
  // sqlite3_close refuses to close while a statement is still open.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  if (rc != SQLITE_OK)
    throw SaveCommandError{"cannot open '" + file.string() + "': " + sqlite3_errstr(rc)};
  sqlite3_stmt* rawStmt = nullptr;
  // SQLite reads the file lazily: one that is no database may open without complaint and fail only
  // here, as does a database without a kv table holding these columns. On failure rawStmt stays
  // null, so there is nothing to finalize.
  if (sqlite3_prepare_v2(db.get(), "SELECT type, value FROM kv WHERE key = ?1", -1, &rawStmt,
                         nullptr) != SQLITE_OK)
    throw SaveCommandError{"'" + file.string() +
                           "' is not a device database: " + sqlite3_errmsg(db.get())};
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(rawStmt, sqlite3_finalize);
  // Parameters are numbered from 1, while the result columns below are numbered from 0.
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying, which holds because kRecordKey
  // is never changed or freed during the query.
  sqlite3_bind_text(stmt.get(), 1, kRecordKey.c_str(), -1, SQLITE_STATIC);
  const int step = sqlite3_step(stmt.get());
  // DONE on the first step means the query matched no row. Anything else that is not a row, such
  // as a lock or a damaged page, is reported as a read failure below, so "no record" and "could
  // not look" stay distinct.
  if (step == SQLITE_DONE)
    throw SaveCommandError{"'" + file.string() + "' holds no save record (key '" + kRecordKey +
                           "')"};
  if (step != SQLITE_ROW)
    throw SaveCommandError{"reading '" + file.string() + "' failed: " + sqlite3_errmsg(db.get())};
  // An SQL NULL comes back as a null pointer, which must be ruled out before it is made into a
  // string_view. The text belongs to the statement, so the message copies it before the statement
  // is finalized.
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  if (!type || std::string_view(type) != "string")
    throw SaveCommandError{"the save record in '" + file.string() + "' is stored as '" +
                           (type ? type : "NULL") + "', not as text"};
  // The length comes from the column, not from a terminator, so a zero byte inside the value does
  // not cut it short. SQLite returns null for a zero-length value as well as for NULL; both become
  // an empty string, and DecodeText then decides whether that is usable.
  const auto* value = static_cast<const char*>(sqlite3_column_blob(stmt.get(), 1));
  return value ? std::string(value, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 1)))
               : std::string();
}

// `from` lands in the middle of the error sentence, so callers pass a phrase that fits there, such
// as "given with --text" or "in '<dir>'".
Msg::PlayerData DecodeText(const std::string& text, const std::string& from) {
  Msg::PlayerData record;
  std::string error;
  if (!game::PlayerDataText::Decode(text, record, &error))
    throw SaveCommandError{"the save record " + from + " is not usable: " + error};
  return record;
}

// Whether any message of the tree carries fields this build's schema does not list (JSON
// cannot show them, so the user is told).
bool HasUnknownFields(const google::protobuf::Message& message) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  // A message holds just its own unknown fields, so looking at the top one alone would miss those
  // of its children.
  if (!reflection->GetUnknownFields(message).empty()) return true;
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  // ListFields returns only fields that are set. Absent submessages and empty lists are therefore
  // not visited, and the recursion goes no deeper than the data does.
  reflection->ListFields(message, &fields);
  for (const auto* field : fields) {
    if (field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (field->is_repeated()) {
      for (int i = 0; i < reflection->FieldSize(message, field); ++i)
        if (HasUnknownFields(reflection->GetRepeatedMessage(message, field, i))) return true;
    } else if (HasUnknownFields(reflection->GetMessage(message, field))) {
      return true;
    }
  }
  return false;
}

std::string ToJson(const Msg::PlayerData& record) {
  google::protobuf::util::JsonPrintOptions options;
  options.add_whitespace = true;
  // Without this, fields at their default would be left out, and a zero could not be told from a
  // field the reader did not know about.
  options.always_print_primitive_fields = true;
  // Keeps the names as the schema spells them instead of turning them into lowerCamelCase. The
  // parser used by ParseJson accepts both spellings.
  options.preserve_proto_field_names = true;
  std::string json;
  const auto status = google::protobuf::util::MessageToJsonString(record, &json, options);
  if (!status.ok())
    throw SaveCommandError{"cannot render the record as JSON: " + std::string(status.message())};
  return json;
}

// A save record in JSON is a few kilobytes; a device, a FIFO or a huge file is refused before
// it is read (a device may never end, a FIFO waits for a writer).
constexpr uintmax_t kMaxRecordFileBytes = 16u << 20;

std::string ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Symbolic links are followed, so a link to a regular file is accepted. A path that does not
  // exist passes this test on purpose: the open below fails on it and gives the reason.
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw SaveCommandError{"'" + path.string() + "' is not a regular file"};
  // A size that cannot be read is not an error here; the open decides. Exactly 16 MiB (16777216
  // bytes) still passes, one byte more is refused.
  if (const uintmax_t size = std::filesystem::file_size(path, ec);
      !ec && size > kMaxRecordFileBytes)
    throw SaveCommandError{"'" + path.string() +
                           "' is larger than the 16 MiB a record file may have"};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SaveCommandError{"cannot read '" + path.string() + "': " + std::strerror(errno)};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Msg::PlayerData ParseJson(const std::filesystem::path& path) {
  const std::string json = ReadFile(path);
  Msg::PlayerData record;
  google::protobuf::util::JsonParseOptions options;
  // A misspelt field name is refused with a message instead of being dropped, which would store a
  // record lacking the value the user typed.
  options.ignore_unknown_fields = false;
  const auto status = google::protobuf::util::JsonStringToMessage(json, &record, options);
  if (!status.ok())
    throw SaveCommandError{"'" + path.string() + "' is not a PlayerData record in JSON: " +
                           std::string(status.message())};
  return record;
}

// A tool, unlike a frame, may wait for another connection's lock a moment.
constexpr int kWriteWaitMs = 2000;

void WriteIntoDataDir(const std::string& text, const std::filesystem::path& dataDir) {
  // A game running on the folder would overwrite the record at its next save.
  std::string lockError;
  // Held until the function returns. It is declared before the database and the store, so it is
  // destroyed after both and covers the whole write.
  const auto lock = engine::DataDirLock::Acquire(dataDir, &lockError);
  if (!lock) throw SaveCommandError{lockError};
  engine::DeviceDatabase database(dataDir);
  if (!database.IsOpen())
    throw SaveCommandError{"cannot open the device database in '" + dataDir.string() + "'"};
  engine::KeyValueStore store(database);
  // Read before SetString replaces the value. The size alone cannot tell a missing record from an
  // empty one, so HasKey is asked too, and the size is printed only when a record was there.
  const size_t previous = store.GetString(kRecordKey).size();
  const bool hadRecord = store.HasKey(kRecordKey);
  store.SetString(kRecordKey, text);
  if (!store.Save(kWriteWaitMs))
    throw SaveCommandError{"writing the save record into '" + database.FilePath().string() +
                           "' failed: " + database.LastErrorMessage()};
  std::cout << "Wrote the save record (" << text.size() << " characters) under '" << kRecordKey
            << "' in " << database.FilePath().string();
  if (hadRecord) std::cout << ", replacing one of " << previous << " characters";
  std::cout << "\n";
}

// Unset means the option was not given, which is not the same as an empty string: `--text ""`
// still selects the text branch. RunDecode needs the difference to refuse both options together
// and to fall back to the default directory.
struct DecodeOptions {
  std::optional<std::string> dataDir;
  std::optional<std::string> text;
};

struct EncodeOptions {
  std::string file;
  std::optional<std::string> intoDataDir;
};

// Any other exception passes through to main, which prints it without the verb. The body signals
// failure by throwing, since it has no return value.
int Run(const char* verb, const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const SaveCommandError& e) {
    std::cerr << "stackworks save " << verb << ": " << e.message << "\n";
    return 1;
  }
}

int RunDecode(const DecodeOptions& o) {
  return Run("decode", [&] {
    if (o.text && o.dataDir) throw SaveCommandError{"give either --data-dir or --text, not both"};
    Msg::PlayerData record;
    if (o.text) {
      record = DecodeText(*o.text, "given with --text");
    } else {
      const std::filesystem::path dir =
          o.dataDir ? std::filesystem::path(*o.dataDir) : engine::Paths::DataDir();
      record = DecodeText(ReadStoredText(dir), "in '" + dir.string() + "'");
    }
    // The JSON goes to stdout and the note to stderr, so redirected output stays valid JSON.
    // Unknown fields do not change the status, which remains 0.
    std::cout << ToJson(record);
    if (HasUnknownFields(record))
      std::cerr << "stackworks save decode: note: the record carries fields this build does not "
                   "know; the JSON above leaves them out\n";
  });
}

int RunEncode(const EncodeOptions& o) {
  return Run("encode", [&] {
    // The positional argument is not marked as required in AddSaveCommand, so a missing one
    // arrives here as an empty string.
    if (o.file.empty()) throw SaveCommandError{"name the JSON file to encode"};
    // Parsing and encoding finish before WriteIntoDataDir is reached, so faulty JSON leaves the
    // data directory untouched.
    const std::string text = game::PlayerDataText::Encode(ParseJson(o.file));
    if (o.intoDataDir)
      WriteIntoDataDir(text, *o.intoDataDir);
    else
      std::cout << text << "\n";
  });
}

struct LateGameOptions {
  std::optional<std::string> table;
  std::optional<std::string> intoDataDir;
};

int RunLateGame(const LateGameOptions& o) {
  return Run("late-game", [&] {
    const std::filesystem::path tableFile =
        o.table ? std::filesystem::path(*o.table)
                : engine::Paths::ContentRoot() / "DataTable" / "all.bytes";
    ConfigPB::Table table;
    std::string error;
    if (!game::TableTool::ReadTableFile(tableFile, &table, &error)) throw SaveCommandError{error};
    Msg::PlayerData record;
    if (!game::LateGameRecord::Build(table, record, &error))
      throw SaveCommandError{"'" + tableFile.string() + "' gives no late-game record: " + error};
    // Stored, the record takes the same encoded form as with `encode`; printed, it is JSON, which
    // can be edited and handed to `encode`.
    if (o.intoDataDir)
      WriteIntoDataDir(game::PlayerDataText::Encode(record), *o.intoDataDir);
    else
      std::cout << ToJson(record);
  });
}

}  // namespace

void AddSaveCommand(CLI::App& app) {
  CLI::App* save = app.add_subcommand("save", "Look at and write save records");
  save->require_subcommand(1);

  // The options are bound by reference and the callback runs during app.parse, after this function
  // has returned. The callback's shared_ptr copy keeps them alive until then; a local struct would
  // dangle.
  auto decode = std::make_shared<DecodeOptions>();
  CLI::App* dec = save->add_subcommand("decode", "Print a save record as JSON");
  dec->add_option("--data-dir", decode->dataDir,
                  "Data directory whose device.db holds the record (default: the game's own)")
      ->check(NotEmpty("data directory"));
  dec->add_option("--text", decode->text, "The record's Base64 text itself");
  dec->callback([decode] { CommandResult() = RunDecode(*decode); });

  auto encode = std::make_shared<EncodeOptions>();
  CLI::App* enc = save->add_subcommand(
      "encode", "Turn a JSON record into its Base64 text, or store it in a data directory");
  enc->add_option("file", encode->file, "JSON file of a PlayerData record");
  enc->add_option("--into-data-dir", encode->intoDataDir,
                  "Write the record under \"playerData\" in this directory's device.db")
      ->check(NotEmpty("data directory"));
  enc->callback([encode] { CommandResult() = RunEncode(*encode); });

  auto late = std::make_shared<LateGameOptions>();
  CLI::App* lg = save->add_subcommand(
      "late-game",
      "Make the record of a finished map (every position and area open, every buff at its last "
      "level): print it as JSON or store it in a data directory");
  lg->add_option("--table", late->table, "The binary table (default: the content's all.bytes)")
      ->check(NotEmpty("table file"));
  lg->add_option("--into-data-dir", late->intoDataDir,
                 "Write the record under \"playerData\" in this directory's device.db")
      ->check(NotEmpty("data directory"));
  lg->callback([late] { CommandResult() = RunLateGame(*late); });
}

}  // namespace apps
