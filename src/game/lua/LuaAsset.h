#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The content record of a script: its bytes, which may ship encoded (XXTEA under the content
// build's key, behind the "SWLX" mark), the key they decode with and the paths module names
// are looked up on. The key and the paths are settings of the content build, read from
// "config/lua.json" under the content root:
//   { "decodeKey": "...", "searchingPaths": ["Assets/Res/LuaFiles/{0}.lua"] }
class LuaAsset {
 public:
  // The first bytes of an encoded script.
  static constexpr std::string_view kEncodedMark = "SWLX";
  static constexpr const char* kSettingsFile = "config/lua.json";

  struct Settings {
    std::string LuaDecodeKey;
    std::vector<std::string> LuaSearchingPaths;
  };
  // The settings in `file`; nullopt with `error` saying what is wrong.
  static std::optional<Settings> LoadSettings(const std::filesystem::path& file,
                                              std::string* error);
  // The settings of the content root, read on first use and again when the root changes (a
  // missing or broken file is logged and gives no key and the default search path).
  static const Settings& Configured();
  // True when `bytes` are an encoded script.
  static bool IsEncoded(std::string_view bytes) {
    return bytes.substr(0, kEncodedMark.size()) == kEncodedMark;
  }
  // Drops what Configured read, so that the next call reads the content root again (tests).
  static void ResetConfigured();

  LuaAsset() = default;
  // The script asset `name` with `bytes` as loaded: encoded when they start with the mark.
  LuaAsset(std::string name, std::string_view bytes, const Settings& settings);

  std::string name;
  std::string LuaDecodeKey;
  std::vector<std::string> LuaSearchingPaths;
  bool encode = false;
  std::string data;  // the bytes after the mark when encoded, else the script

  // The plain script. Nullopt when the key is missing or wrong or the data damaged, with
  // `error` naming the asset.
  std::optional<std::string> GetDecodeBytes(std::string* error = nullptr) const;

  // The plain bytes of module `luapath` ("ui.helpers"), found on LuaSearchingPaths with the
  // dots as folders. With `search` false, `luapath` is an asset path itself. With `retry`, a
  // name not found that way is tried once more as written (dots kept, ".lua" added to a bare
  // asset path). `where` receives the asset path found; nullopt with `error` when none is.
  std::optional<std::string> Require(std::string_view luapath, std::string* error = nullptr,
                                     std::string* where = nullptr) const;
  std::optional<std::string> Require(std::string_view luapath, bool search, bool retry,
                                     std::string* error = nullptr,
                                     std::string* where = nullptr) const;

  // The mark and the cipher text of `plain` under `key` (what `stackworks lua encode` writes).
  static std::string Encode(std::string_view plain, std::string_view key);
};

}  // namespace game
