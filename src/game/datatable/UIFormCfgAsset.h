#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/datatable/UIFormCfg.h"

namespace game {

// The UI form table, read from the JSON asset "Setting/UIFormCfg":
//   {"uiFormCfgs": [{"AssetName": "UIMain", "AssetPath": "...", "UIGroupName": "Bottom",
//                    "AllowMultiInstance": false, "PauseCoveredUIForm": false,
//                    "AutoLogPageName": true}, ...]}
class UIFormCfgAsset {
 public:
  std::vector<UIFormCfg> uiFormCfgs;

  // The first entry whose AssetName equals `assetName` (case-sensitive), or null.
  const UIFormCfg* Find(std::string_view assetName) const;

  // Reads the table. Names, paths and groups are required texts, the flags optional bools,
  // names unique. On a fault returns nothing and sets `error` to one line naming `source`,
  // the entry index, the field and the value.
  static std::optional<UIFormCfgAsset> FromJson(const nlohmann::json& json, std::string_view source,
                                                std::string* error);
};

}  // namespace game
