/*
 * Builds the service configuration from JSON and stops with a ServiceConfigError at the first
 * fault, so a caller gets either a fully checked object or none. Load reads and parses the file,
 * then FromJson stores the path before running the section readers, because both Fail and the
 * lookup of a relative key file depend on m_file. The sign key comes from the environment or from
 * a separate file, and error messages name its source, not its value.
 */
#include "service/ServiceConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Paths.h"

namespace service {
namespace {

constexpr const char* kVersionCheckKeys[] = {"AdOut_Interval", "AdOut_Interval_NewUser",
                                             "AbTest_Local"};

std::string TrimWhitespace(std::string text) {
  const char* ws = " \t\r\n";
  const size_t first = text.find_first_not_of(ws);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(ws);
  return text.substr(first, last - first + 1);
}

}  // namespace

bool ServiceConfig::IsValidSignKey(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

ServiceConfig ServiceConfig::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ServiceConfigError("cannot open configuration file " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns parse exceptions off, so malformed input comes back as a discarded
  // value and can be reported with the file's name.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded())
    throw ServiceConfigError("configuration file " + file.string() + " is not valid JSON");
  return FromJson(doc, file);
}

ServiceConfig ServiceConfig::FromJson(const nlohmann::json& doc,
                                      const std::filesystem::path& file) {
  ServiceConfig config;
  config.m_file = file;
  if (!doc.is_object()) config.Fail("the document is not a JSON object");
  if (doc.contains("bossId")) {
    if (!doc["bossId"].is_string()) config.Fail("\"bossId\" is not a string");
    config.m_bossId = doc["bossId"].get<std::string>();
  }
  config.ReadSignKey(doc);
  config.ReadVersionCheck(doc);
  config.ReadRedeemCodes(doc);
  return config;
}

void ServiceConfig::ReadSignKey(const nlohmann::json& doc) {
  // A variable that is set but empty counts as unset and leaves the choice to the file. A
  // non-empty but malformed one is an error, with no fallback to the file.
  if (const char* env = std::getenv(kSignKeyEnv); env && *env) {
    if (!IsValidSignKey(env))
      throw ServiceConfigError(std::string("environment variable ") + kSignKeyEnv +
                               " must hold 32 lowercase hexadecimal characters");
    m_signKey = env;
    m_signKeySource = kSignKeyEnv;
    return;
  }
  if (!doc.contains("signKeyFile") || !doc["signKeyFile"].is_string())
    Fail("\"signKeyFile\" is missing or not a string (or set " + std::string(kSignKeyEnv) + ")");
  std::filesystem::path keyFile = doc["signKeyFile"].get<std::string>();
  // With m_file "/srv/config/client.json", the name "sign.key" becomes "/srv/config/sign.key",
  // whatever the working directory is.
  if (keyFile.is_relative()) keyFile = m_file.parent_path() / keyFile;
  std::ifstream in(keyFile, std::ios::binary);
  if (!in) Fail("cannot read the sign key file " + keyFile.string() + " named by \"signKeyFile\"");
  std::stringstream text;
  text << in.rdbuf();
  // A trailing newline would make a 32-character key 33 long and fail the check, so surrounding
  // blanks go first.
  std::string key = TrimWhitespace(text.str());
  if (!IsValidSignKey(key))
    throw ServiceConfigError("sign key file " + keyFile.string() +
                             " must hold 32 lowercase hexadecimal characters");
  m_signKey = std::move(key);
  m_signKeySource = "file " + keyFile.string();
}

void ServiceConfig::ReadVersionCheck(const nlohmann::json& doc) {
  if (!doc.contains("versionCheck") || !doc["versionCheck"].is_object())
    Fail("\"versionCheck\" is missing or not an object");
  const nlohmann::json& section = doc["versionCheck"];
  for (const auto& [key, value] : section.items()) {
    bool known = false;
    // Unknown keys are errors, so a misspelt setting stops the load instead of being silently
    // ignored.
    for (const char* k : kVersionCheckKeys) known = known || key == k;
    if (!known) Fail("\"versionCheck\" has the unknown key \"" + key + "\"");
    if (!value.is_number_integer()) Fail("\"versionCheck." + key + "\" is not an integer");
    // The two intervals must be zero or more; AbTest_Local may be negative.
    if (key != "AbTest_Local" && value.get<long long>() < 0)
      Fail("\"versionCheck." + key + "\" is a negative number of seconds");
  }
  if (!section.contains("AdOut_Interval")) Fail("\"versionCheck.AdOut_Interval\" is missing");
  m_versionCheck = section;
}

void ServiceConfig::ReadRedeemCodes(const nlohmann::json& doc) {
  if (!doc.contains("redeemCodes")) return;
  const nlohmann::json& codes = doc["redeemCodes"];
  if (!codes.is_object()) Fail("\"redeemCodes\" is not an object of code -> reward text");
  for (const auto& [code, reward] : codes.items()) {
    if (code.empty()) Fail("\"redeemCodes\" has an empty code");
    if (!reward.is_string()) Fail("\"redeemCodes." + code + "\" is not a string");
    m_redeemCodes.emplace(code, reward.get<std::string>());
  }
}

void ServiceConfig::Fail(std::string_view what) const {
  throw ServiceConfigError("configuration file " + m_file.string() + ": " + std::string(what));
}

std::filesystem::path ServiceConfig::DefaultPath() {
  const std::filesystem::path rel = std::filesystem::path("config") / "client.json";
  const std::filesystem::path fromRoot = engine::Paths::ContentRoot() / rel;
  // Passing ec keeps a failed lookup from throwing. Its value is not read, because a false result
  // already means trying the next place.
  std::error_code ec;
  if (std::filesystem::is_regular_file(fromRoot, ec)) return fromRoot;
  for (std::filesystem::path dir = engine::Paths::ExecutableDir(); !dir.empty();
       dir = dir.parent_path()) {
    const std::filesystem::path candidate = dir / "content" / rel;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    // The parent of a root directory is the root itself, so without this check the walk would loop
    // at "/" for ever.
    if (dir == dir.parent_path()) break;
  }
  return fromRoot;
}

}  // namespace service
