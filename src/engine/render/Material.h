#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class MaterialAsset;

// What a surface is drawn with: a shader name, a main colour and named float properties
// ("_Progress", "_Glossiness"). Every material has its own identity number from the run-wide
// counter; a copy gets a new one and the same properties, which is how per-object variants
// (a black silhouette, a per-staff progress ring) are made from a shared material.
//
// Materials are owned by whoever made them (an asset cache, a renderer's own copies, game
// code); renderers and draw calls hold plain pointers.
class Material {
 public:
  struct FloatProperty {
    std::string name;
    float value = 0.0f;
  };

  explicit Material(std::string shader = "Standard", std::string name = {});
  // Shader, colour and floats of the asset; named after the asset.
  explicit Material(const MaterialAsset& asset);
  // Same name and properties, new identity.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  int instanceId() const { return m_instanceId; }
  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& shader() const { return m_shader; }
  void SetShader(std::string shader);

  const Color& color() const { return m_color; }
  void SetColor(const Color& color);

  // Setting an existing property allocates nothing (per-frame progress rings).
  void SetFloat(std::string_view name, float value);
  // 0 for a property the material does not have.
  float GetFloat(std::string_view name) const;
  bool HasFloat(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<FloatProperty>& floats() const { return m_floats; }

  // Takes shader, colour and floats of `other`; keeps this name and identity.
  void CopyPropertiesFrom(const Material& other);

  // Bumps on every change, so backends can tell when to refresh what they uploaded.
  uint32_t version() const { return m_version; }

 private:
  const FloatProperty* Find(std::string_view name) const;

  int m_instanceId;
  std::string m_name;
  std::string m_shader;
  Color m_color;
  std::vector<FloatProperty> m_floats;
  uint32_t m_version = 0;
};

}  // namespace engine
