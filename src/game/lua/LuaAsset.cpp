/*
 * Finds Lua scripts by module name and returns their plain text, decoding those that carry the
 * encoded mark. Configured reads the key and search paths from the settings file and caches them
 * for the current content root. Require turns a name into candidate paths, wraps the first
 * existing file in a temporary LuaAsset with the same settings, and returns what its
 * GetDecodeBytes gives. Encode makes the marked form that the constructor recognises. Failures
 * come back as nullopt with an optional error text.
 */
#include "game/lua/LuaAsset.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/lua/Xxtea.h"

namespace game {

namespace {

constexpr const char* kDefaultSearchPath = "Assets/Res/LuaFiles/{0}.lua";

std::optional<LuaAsset::Settings> s_configured;
std::filesystem::path s_configuredRoot;

void Replace(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // cannot loop forever. The searched text must not be empty.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The bytes of an asset path of the content root, or nullopt when there is no such file.
std::optional<std::string> ReadAsset(const std::string& assetPath) {
  const std::filesystem::path file = engine::Paths::ResolveAsset(assetPath);
  std::error_code ec;
  // The error_code form keeps a file system failure from throwing; a folder counts as not found.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  // An empty file gives an empty text, which is still a found script and not nullopt.
  return bytes.str();
}

}  // namespace

std::optional<LuaAsset::Settings> LuaAsset::LoadSettings(const std::filesystem::path& file,
                                                         std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value tested
  // below.
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = file.string() + " is not a JSON object";
    return std::nullopt;
  }
  Settings settings;
  const auto key = doc.find("decodeKey");
  if (key == doc.end() || !key->is_string() || key->get<std::string>().empty()) {
    if (error) *error = file.string() + ": \"decodeKey\" must be a non-empty string";
    return std::nullopt;
  }
  settings.LuaDecodeKey = key->get<std::string>();
  const auto paths = doc.find("searchingPaths");
  if (paths != doc.end()) {
    if (!paths->is_array()) {
      if (error) *error = file.string() + ": \"searchingPaths\" must be a list of texts";
      return std::nullopt;
    }
    for (const auto& path : *paths) {
      // Without {0} a pattern would give the same path for each module. One bad entry rejects the
      // whole settings file.
      if (!path.is_string() || path.get<std::string>().find("{0}") == std::string::npos) {
        if (error) *error = file.string() + ": each searching path is a text with {0}";
        return std::nullopt;
      }
      settings.LuaSearchingPaths.push_back(path.get<std::string>());
    }
  }
  if (settings.LuaSearchingPaths.empty()) settings.LuaSearchingPaths.push_back(kDefaultSearchPath);
  return settings;
}

const LuaAsset::Settings& LuaAsset::Configured() {
  const std::filesystem::path root = engine::Paths::ContentRoot();
  if (!s_configured || root != s_configuredRoot) {
    s_configuredRoot = root;
    std::string error;
    std::optional<Settings> loaded = LoadSettings(root / kSettingsFile, &error);
    if (!loaded) {
      engine::Log::Warning("LuaAsset: {}; encoded scripts cannot be decoded", error);
      // The fallback is cached too, so the warning appears once per content root and plain scripts
      // still load. A corrected file is read after ResetConfigured or a change of root.
      loaded = Settings{};
      loaded->LuaSearchingPaths.push_back(kDefaultSearchPath);
    }
    s_configured = std::move(loaded);
  }
  return *s_configured;
}

void LuaAsset::ResetConfigured() {
  s_configured.reset();
}

LuaAsset::LuaAsset(std::string assetName, std::string_view bytes, const Settings& settings)
    : name(std::move(assetName)),
      LuaDecodeKey(settings.LuaDecodeKey),
      LuaSearchingPaths(settings.LuaSearchingPaths) {
  // The mark is cut off here, so data holds just the payload that Decrypt expects.
  encode = IsEncoded(bytes);
  data = std::string(encode ? bytes.substr(kEncodedMark.size()) : bytes);
}

std::optional<std::string> LuaAsset::GetDecodeBytes(std::string* error) const {
  if (!encode) return data;
  if (LuaDecodeKey.empty()) {
    if (error) *error = name + ": the script is encoded and no decoding key is configured";
    return std::nullopt;
  }
  std::optional<std::string> plain = Xxtea::Decrypt(data, LuaDecodeKey);
  if (!plain && error)
    *error = name + ": the encoded script does not decode (wrong key or damaged data)";
  return plain;
}

std::optional<std::string> LuaAsset::Require(std::string_view luapath, std::string* error,
                                             std::string* where) const {
  return Require(luapath, true, true, error, where);
}

std::optional<std::string> LuaAsset::Require(std::string_view luapath, bool search, bool retry,
                                             std::string* error, std::string* where) const {
  std::vector<std::string> candidates;
  if (search) {
    // With the default pattern, "ui.main" is tried as Assets/Res/LuaFiles/ui/main.lua and then, on
    // retry, as Assets/Res/LuaFiles/ui.main.lua. A name without dots gives equal forms, so the
    // second round is skipped.
    std::string asFolders(luapath);
    Replace(asFolders, ".", "/");
    for (const std::string& pattern : LuaSearchingPaths)
      candidates.push_back(engine::Format(pattern, asFolders));
    if (retry && asFolders != luapath)
      for (const std::string& pattern : LuaSearchingPaths)
        candidates.push_back(engine::Format(pattern, luapath));
  } else {
    candidates.emplace_back(luapath);
    // The size test comes first because size() - 4 would wrap around for a shorter name.
    const bool hasExtension = luapath.size() >= 4 && luapath.substr(luapath.size() - 4) == ".lua";
    if (retry && !hasExtension) candidates.push_back(std::string(luapath) + ".lua");
  }
  for (const std::string& path : candidates) {
    std::optional<std::string> bytes = ReadAsset(path);
    if (!bytes) continue;
    // The first existing file decides: if it fails to decode, later candidates are not tried, and
    // where already names it.
    const LuaAsset found(path, *bytes, Settings{LuaDecodeKey, LuaSearchingPaths});
    if (where) *where = path;
    return found.GetDecodeBytes(error);
  }
  if (error) {
    std::string tried;
    for (const std::string& path : candidates) tried += (tried.empty() ? "" : ", ") + path;
    *error = "module '" + std::string(luapath) + "' not found (tried " + tried + ")";
  }
  return std::nullopt;
}

std::string LuaAsset::Encode(std::string_view plain, std::string_view key) {
  return std::string(kEncodedMark) + Xxtea::Encrypt(plain, key);
}

}  // namespace game
