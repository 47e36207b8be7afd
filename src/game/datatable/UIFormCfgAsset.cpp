/*
 * Turns the JSON form table into a list of UIFormCfg and finds entries in it by name. FromJson
 * checks the outer shape, then passes each entry's fields through ReadText and ReadFlag, which
 * report a problem as a short text that the caller prefixes with the source and the entry index.
 * Reading stops at the first fault and drops what was read so far, so a table that is returned is
 * complete and holds no name twice.
 */
#include "game/datatable/UIFormCfgAsset.h"

#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace game {
namespace {

// A dump over 60 bytes is cut to 57 plus three dots, so a misplaced nested object cannot swamp the
// error line.
std::string Shown(const nlohmann::json& value) {
  std::string text = value.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

bool ReadText(const nlohmann::json& entry, const char* field, std::string* out,
              std::string* fault) {
  const auto it = entry.find(field);
  if (it == entry.end()) {
    *fault = fmt::format("{}: missing (a text is required)", field);
    return false;
  }
  if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
    *fault = fmt::format("{} = {}: expected a non-empty text", field, Shown(*it));
    return false;
  }
  *out = it->get<std::string>();
  return true;
}

// An absent flag succeeds and leaves `out` alone, so the default from UIFormCfg stands. An
// explicit null counts as present and fails, as it is not a bool.
bool ReadFlag(const nlohmann::json& entry, const char* field, bool* out, std::string* fault) {
  const auto it = entry.find(field);
  if (it == entry.end()) return true;
  if (!it->is_boolean()) {
    *fault = fmt::format("{} = {}: expected true or false", field, Shown(*it));
    return false;
  }
  *out = it->get<bool>();
  return true;
}

}  // namespace

const UIFormCfg* UIFormCfgAsset::Find(std::string_view assetName) const {
  for (const UIFormCfg& cfg : uiFormCfgs)
    if (cfg.AssetName == assetName) return &cfg;
  return nullptr;
}

std::optional<UIFormCfgAsset> UIFormCfgAsset::FromJson(const nlohmann::json& json,
                                                       std::string_view source,
                                                       std::string* error) {
  const auto fail = [&](const std::string& what) {
    if (error) *error = fmt::format("{}: {}", source, what);
    return std::nullopt;
  };
  if (!json.is_object() || !json.contains("uiFormCfgs") || !json["uiFormCfgs"].is_array())
    return fail("expected an object with the list \"uiFormCfgs\"");

  UIFormCfgAsset asset;
  std::unordered_map<std::string, size_t> firstIndex;
  const nlohmann::json& list = json["uiFormCfgs"];
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& entry = list[i];
    const std::string where = fmt::format("uiFormCfgs[{}]", i);
    if (!entry.is_object())
      return fail(fmt::format("{} = {}: expected an object", where, Shown(entry)));
    UIFormCfg cfg;
    std::string fault;
    // The chain stops at the first field that fails, so `fault` describes that field.
    const bool ok = ReadText(entry, "AssetName", &cfg.AssetName, &fault) &&
                    ReadText(entry, "AssetPath", &cfg.AssetPath, &fault) &&
                    ReadText(entry, "UIGroupName", &cfg.UIGroupName, &fault) &&
                    ReadFlag(entry, "AllowMultiInstance", &cfg.AllowMultiInstance, &fault) &&
                    ReadFlag(entry, "PauseCoveredUIForm", &cfg.PauseCoveredUIForm, &fault) &&
                    ReadFlag(entry, "AutoLogPageName", &cfg.AutoLogPageName, &fault);
    if (!ok) return fail(where + "." + fault);
    // With "UIMain" at 0 and again at 3, the second emplace inserts nothing and `it->second` is 0.
    // This has to come before the push_back, which moves the name out of `cfg`.
    const auto [it, inserted] = firstIndex.emplace(cfg.AssetName, i);
    if (!inserted)
      return fail(fmt::format("{}.AssetName = \"{}\": listed twice (first at uiFormCfgs[{}])",
                              where, cfg.AssetName, it->second));
    asset.uiFormCfgs.push_back(std::move(cfg));
  }
  return asset;
}

}  // namespace game
