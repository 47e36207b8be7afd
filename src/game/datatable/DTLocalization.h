#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "engine/core/Format.h"
#include "engine/framework/Localization.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// Localized texts: for the selected language, one key-to-text map per module, with English
// where the language is not switched on (DTActiveLanguage), has no column, or leaves a cell
// empty. Reached through the table component (it has no Instance of its own).
class DTLocalization : public DataTableBase {
 public:
  static constexpr int kModuleCount = ConfigPB::Max;  // Global .. Map
  static constexpr std::string_view kNotConfigFormat = "Not Config {0}:{1}";

  // Keeps the rows; the maps stay empty until SelectLanguage.
  explicit DTLocalization(const google::protobuf::RepeatedPtrField<ConfigPB::Localization>& rows);

  std::string_view GetDataTableName() const override { return "Localization"; }
  void Init() {}

  // Rebuilds every map for `systemLanguage`, asking DTActiveLanguage::Instance() whether it
  // is switched on (no instance: nothing is). Throws DataTableError for a key listed twice in
  // one module or a module type outside Global..Map; the maps are then left empty.
  void SelectLanguage(engine::Language systemLanguage);
  engine::Language SelectedLanguage() const { return m_selected; }

  // The module's text for `key` when present and not empty, else "Not Config {0}:{1}" with
  // the module's name and the key.
  std::string GetString(ConfigPB::LocalizationModuleType moduleType, std::string_view key) const;

  // The text used as a composite format string ("{0}", "{1}", ...) with `args`; a missing key
  // gives the "Not Config" text without the arguments.
  template <typename... Args>
  std::string GetStringFormat(ConfigPB::LocalizationModuleType moduleType, std::string_view key,
                              const Args&... args) const {
    const std::string* text = Find(moduleType, key);
    if (!text) return NotConfig(moduleType, key);
    return engine::Format(*text, args...);
  }
  // The argument-list form (scripts pass their arguments as texts).
  std::string GetStringFormat(ConfigPB::LocalizationModuleType moduleType, std::string_view key,
                              const std::vector<std::string>& args) const;

  // The name of a module ("Global"), or its number when it has none.
  static std::string ModuleName(ConfigPB::LocalizationModuleType moduleType);
  // The column of a language, or null for a language without one.
  using Column = const std::string& (ConfigPB::Localization::*)() const;
  static Column ColumnOf(engine::Language language);

 private:
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using TextMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

  const std::string* Find(ConfigPB::LocalizationModuleType moduleType, std::string_view key) const;
  static std::string NotConfig(ConfigPB::LocalizationModuleType moduleType, std::string_view key);
  void Clear();

  const google::protobuf::RepeatedPtrField<ConfigPB::Localization>& m_cacheLocalizations;
  std::array<TextMap, kModuleCount> m_arrModuleLocalization;
  engine::Language m_selected = engine::Language::Unknown;
};

}  // namespace game
