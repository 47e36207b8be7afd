#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/framework/Asset.h"

namespace engine {

// A material from a ".mat.json" file:
//   {"shader": "Standard", "color": [r, g, b, a], "floats": {"_Glossiness": 0.5}}
// "shader" is required; "color" (alpha optional, default white) and "floats" may be left out.
class MaterialAsset final : public Asset {
 public:
  MaterialAsset(std::string name, std::filesystem::path path, std::string shader, Color color,
                std::map<std::string, float, std::less<>> floats)
      : Asset(AssetKind::Material, std::move(name), std::move(path)),
        m_shader(std::move(shader)),
        m_color(color),
        m_floats(std::move(floats)) {}

  const std::string& Shader() const { return m_shader; }
  const Color& GetColor() const { return m_color; }
  const std::map<std::string, float, std::less<>>& Floats() const { return m_floats; }
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const {
    auto it = m_floats.find(key);
    return it == m_floats.end() ? defaultValue : it->second;
  }

 private:
  std::string m_shader;
  Color m_color;
  std::map<std::string, float, std::less<>> m_floats;
};

}  // namespace engine
