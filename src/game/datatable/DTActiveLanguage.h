#pragma once

#include <string_view>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "engine/framework/Localization.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// The languages switched on in this build, by the engine's language name.
class DTActiveLanguage : public DataTableBase {
 public:
  explicit DTActiveLanguage(
      const google::protobuf::RepeatedPtrField<ConfigPB::ActiveLanguage>& rows);
  ~DTActiveLanguage() override;

  static DTActiveLanguage* Instance() { return s_instance; }

  std::string_view GetDataTableName() const override { return "ActiveLanguage"; }

  // True when `systemLanguage` equals one of the table's Language strings (case-sensitive).
  bool CheckLanguageActive(std::string_view systemLanguage) const;
  bool CheckLanguageActive(engine::Language systemLanguage) const;

  const std::vector<std::string_view>& listActiveLanguage() const { return m_listActiveLanguage; }

 private:
  std::vector<std::string_view> m_listActiveLanguage;  // views into the table's rows
  static inline DTActiveLanguage* s_instance = nullptr;
};

}  // namespace game
