/*
 * Turns the localization rows into one key-to-text map per module for a single language at a time.
 * SelectLanguage must run before lookups find anything, and DTActiveLanguage must exist by then
 * for a language other than English to be used. The rows are held by reference and read again at
 * each selection, so they must outlive this object. Lookups share Find, and a miss becomes a
 * visible placeholder instead of an exception.
 */
#include "game/datatable/DTLocalization.h"

#include "game/datatable/DTActiveLanguage.h"
#include "game/datatable/DataTableError.h"

namespace game {

using engine::Language;

DTLocalization::DTLocalization(
    const google::protobuf::RepeatedPtrField<ConfigPB::Localization>& rows)
    : m_cacheLocalizations(rows) {}

DTLocalization::Column DTLocalization::ColumnOf(Language language) {
  using L = ConfigPB::Localization;
  switch (language) {
    case Language::Dutch:
      return &L::dutch;
    case Language::English:
      return &L::english;
    case Language::French:
      return &L::french;
    case Language::German:
      return &L::german;
    case Language::Italian:
      return &L::italian;
    case Language::Japanese:
      return &L::japanese;
    case Language::Korean:
      return &L::korean;
    case Language::Polish:
      return &L::polish;
    case Language::Portuguese:
      return &L::portuguese;
    case Language::Russian:
      return &L::russian;
    case Language::Spanish:
      return &L::spanish;
    case Language::Thai:
      return &L::thai;
    case Language::Ukrainian:
      return &L::ukrainian;
    case Language::ChineseSimplified:
      return &L::chinesesimplified;
    case Language::ChineseTraditional:
      return &L::chinesetraditional;
    // Null makes SelectLanguage use the English column for every row.
    default:
      return nullptr;
  }
}

std::string DTLocalization::ModuleName(ConfigPB::LocalizationModuleType moduleType) {
  const std::string& name = ConfigPB::LocalizationModuleType_Name(moduleType);
  return name.empty() ? std::to_string(static_cast<int>(moduleType)) : name;
}

void DTLocalization::Clear() {
  for (TextMap& map : m_arrModuleLocalization) map.clear();
}

// Runs through all rows each time, even when the language is already selected, and replaces the
// texts of the previous one.
void DTLocalization::SelectLanguage(Language systemLanguage) {
  const DTActiveLanguage* active = DTActiveLanguage::Instance();
  const bool isActive = active && active->CheckLanguageActive(systemLanguage);
  // Chosen once for all rows; the pointer to member is then applied to each row in the loop.
  const Column column = isActive ? ColumnOf(systemLanguage) : nullptr;
  Clear();
  for (int i = 0; i < m_cacheLocalizations.size(); ++i) {
    const ConfigPB::Localization& row = m_cacheLocalizations.Get(i);
    const int module = static_cast<int>(row.moduletype());
    // The module number indexes the array below, so it is checked before use.
    if (module < 0 || module >= kModuleCount) {
      Clear();
      throw DataTableError("Localization[" + std::to_string(i) + "].ModuleType = " +
                           ModuleName(row.moduletype()) + ": no such module (Global..Map)");
    }
    // Not switched on, or no column: English. An empty cell falls back to English too.
    const std::string* text = column ? &(row.*column)() : &row.english();
    // With French selected, an empty French cell beside the English "Start" stores "Start". If the
    // English cell is empty too, the empty text is stored and Find later reports it as missing.
    if (text->empty()) text = &row.english();
    if (!m_arrModuleLocalization[module].emplace(row.key(), *text).second) {
      // Drops the rows already stored, so that no partly built language can be read after the
      // throw.
      Clear();
      throw DataTableError("Localization[" + std::to_string(i) + "].Key = \"" + row.key() +
                           "\": listed twice in module " + ModuleName(row.moduletype()));
    }
  }
  // Records the language asked for, even when its texts all came from the English column.
  m_selected = systemLanguage;
}

// The returned pointer refers to a map entry and is invalid after the next SelectLanguage or
// Clear.
const std::string* DTLocalization::Find(ConfigPB::LocalizationModuleType moduleType,
                                        std::string_view key) const {
  const int module = static_cast<int>(moduleType);
  if (module < 0 || module >= kModuleCount) return nullptr;
  const TextMap& map = m_arrModuleLocalization[module];
  // The transparent hash lets the view be looked up without building a std::string.
  const auto it = map.find(key);
  if (it == map.end() || it->second.empty()) return nullptr;
  return &it->second;
}

std::string DTLocalization::NotConfig(ConfigPB::LocalizationModuleType moduleType,
                                      std::string_view key) {
  return engine::Format(kNotConfigFormat, ModuleName(moduleType), key);
}

std::string DTLocalization::GetString(ConfigPB::LocalizationModuleType moduleType,
                                      std::string_view key) const {
  const std::string* text = Find(moduleType, key);
  return text ? *text : NotConfig(moduleType, key);
}

// The number of arguments is known only at run time, so they are gathered in a store. Each one is
// a string, so a numeric format specifier in the text does not fit it.
std::string DTLocalization::GetStringFormat(ConfigPB::LocalizationModuleType moduleType,
                                            std::string_view key,
                                            const std::vector<std::string>& args) const {
  const std::string* text = Find(moduleType, key);
  if (!text) return NotConfig(moduleType, key);
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  for (const std::string& arg : args) store.push_back(arg);
  return engine::FormatDynamic(*text, store);
}

}  // namespace game
