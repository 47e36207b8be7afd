/*
 * Keeps a parsed JSON document in memory as an asset, moved in at construction and handed out only
 * by const reference.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "engine/framework/Asset.h"

namespace engine {

// Any other ".json" file, parsed.
class JsonAsset final : public Asset {
 public:
  JsonAsset(std::string name, std::filesystem::path path, nlohmann::json json)
      : Asset(AssetKind::Json, std::move(name), std::move(path)), m_json(std::move(json)) {}

  const nlohmann::json& Json() const { return m_json; }

 private:
  nlohmann::json m_json;
};

}  // namespace engine
