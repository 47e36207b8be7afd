/*
 * Stores a shader, a colour and a flat list of named floats, and increments m_version in each
 * setter here, even when the new value equals the old. Each constructor draws a fresh identity
 * number, so an identity and version together tell one state of a material from another. Floats
 * are found by a linear search shared by reading and writing.
 */
#include "engine/render/Material.h"

#include "engine/framework/MaterialAsset.h"
#include "engine/render/RenderObjectId.h"

namespace engine {

Material::Material(std::string shader, std::string name)
    : m_instanceId(NextRenderObjectId()), m_name(std::move(name)), m_shader(std::move(shader)) {}

Material::Material(const MaterialAsset& asset)
    : m_instanceId(NextRenderObjectId()),
      m_name(asset.Name()),
      m_shader(asset.Shader()),
      m_color(asset.GetColor()) {
  m_floats.reserve(asset.Floats().size());
  for (const auto& [key, value] : asset.Floats()) m_floats.push_back({key, value});
}

// The version is not copied: the new identity starts again at 0.
Material::Material(const Material& other)
    : m_instanceId(NextRenderObjectId()),
      m_name(other.m_name),
      m_shader(other.m_shader),
      m_color(other.m_color),
      m_floats(other.m_floats) {}

void Material::SetShader(std::string shader) {
  m_shader = std::move(shader);
  ++m_version;
}

void Material::SetColor(const Color& color) {
  m_color = color;
  ++m_version;
}

const Material::FloatProperty* Material::Find(std::string_view name) const {
  for (const FloatProperty& p : m_floats)
    if (p.name == name) return &p;
  return nullptr;
}

void Material::SetFloat(std::string_view name, float value) {
  // The cast is sound because SetFloat is not const, so the property found belongs to a modifiable
  // object.
  if (auto* p = const_cast<FloatProperty*>(Find(name))) {
    p->value = value;
  } else {
    m_floats.push_back({std::string(name), value});
  }
  ++m_version;
}

float Material::GetFloat(std::string_view name) const {
  const FloatProperty* p = Find(name);
  return p ? p->value : 0.0f;
}

void Material::CopyPropertiesFrom(const Material& other) {
  // Copying onto itself changes nothing, so the version stays put.
  if (&other == this) return;
  m_shader = other.m_shader;
  m_color = other.m_color;
  m_floats = other.m_floats;
  ++m_version;
}

}  // namespace engine
