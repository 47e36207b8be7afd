/*
 * Keeps the switched-on languages as views into the table's strings and answers by a linear, exact
 * search, so the rows must outlive this object. The enum overload goes through the engine's
 * language name.
 */
#include "game/datatable/DTActiveLanguage.h"

#include <algorithm>

namespace game {

DTActiveLanguage::DTActiveLanguage(
    const google::protobuf::RepeatedPtrField<ConfigPB::ActiveLanguage>& rows) {
  m_listActiveLanguage.reserve(rows.size());
  for (const ConfigPB::ActiveLanguage& row : rows) m_listActiveLanguage.push_back(row.language());
  s_instance = this;
}

DTActiveLanguage::~DTActiveLanguage() {
  // A later table may already be the instance and must stay so.
  if (s_instance == this) s_instance = nullptr;
}

bool DTActiveLanguage::CheckLanguageActive(std::string_view systemLanguage) const {
  return std::find(m_listActiveLanguage.begin(), m_listActiveLanguage.end(), systemLanguage) !=
         m_listActiveLanguage.end();
}

bool DTActiveLanguage::CheckLanguageActive(engine::Language systemLanguage) const {
  return CheckLanguageActive(engine::Localization::LanguageName(systemLanguage));
}

}  // namespace game
