/*
 * Ties a mesh and a row of material slots to a scene object and keeps the object in a list shared
 * by the active renderers. Awake turns stored asset paths into pointers through the current cache.
 * m_materials holds the pointers in use, while m_instances owns the copies that InstanceOf swaps
 * into those slots. OnEnable joins s_active, and OnDisable and the destructor both leave it
 * through Unlist, with m_activeIndex as the link to the list position.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssetCache.h"
#include "engine/scene/GameObject.h"

namespace engine {

MeshRenderer::MeshRenderer() = default;

MeshRenderer::~MeshRenderer() {
  Unlist();
}

Material* MeshRenderer::sharedMaterial() const {
  return m_materials.empty() ? nullptr : m_materials[0];
}

void MeshRenderer::SetSharedMaterial(Material* material) {
  if (m_materials.empty())
    m_materials.push_back(material);
  else
    m_materials[0] = material;
}

void MeshRenderer::SetSharedMaterials(std::vector<Material*> materials) {
  m_materials = std::move(materials);
}

Material* MeshRenderer::InstanceOf(size_t slot) {
  Material* shared = m_materials[slot];
  if (!shared) return nullptr;
  if (m_instances.size() <= slot) m_instances.resize(slot + 1);
  std::unique_ptr<Material>& own = m_instances[slot];
  // The slot already points at this renderer's own copy, so repeated calls neither copy again nor
  // append another "(Instance)" to the name.
  if (own.get() == shared) return shared;
  auto copy = std::make_unique<Material>(*shared);
  copy->SetName(shared->name() + " (Instance)");
  own = std::move(copy);
  m_materials[slot] = own.get();
  return own.get();
}

Material* MeshRenderer::material() {
  return m_materials.empty() ? nullptr : InstanceOf(0);
}

const std::vector<Material*>& MeshRenderer::materials() {
  for (size_t i = 0; i < m_materials.size(); ++i) InstanceOf(i);
  return m_materials;
}

Bounds MeshRenderer::worldBounds() const {
  const Transform* t = transform();
  if (!t) return {};
  if (!m_mesh) return Bounds(t->position(), Vector3(0.0f));
  return m_mesh->bounds().Transformed(t->localToWorldMatrix());
}

void MeshRenderer::SetAssetPaths(std::string meshPath, std::vector<std::string> materialPaths) {
  m_meshPath = std::move(meshPath);
  m_materialPaths = std::move(materialPaths);
}

bool MeshRenderer::ResolveAssets(RenderAssetCache& cache) {
  const std::string owner = gameObject() ? gameObject()->name() : std::string("?");
  bool ok = true;
  std::string error;
  if (!m_meshPath.empty()) {
    m_mesh = cache.GetMesh(m_meshPath, &error);
    if (!m_mesh) {
      Log::EngineError("MeshRenderer on '{}': mesh: {}", owner, error);
      ok = false;
    }
  }
  if (!m_materialPaths.empty()) {
    // Old slots are dropped and one null slot is made per path, so a material that fails leaves
    // its slot null and later ones keep their index.
    m_materials.assign(m_materialPaths.size(), nullptr);
    for (size_t i = 0; i < m_materialPaths.size(); ++i) {
      m_materials[i] = cache.GetMaterial(m_materialPaths[i], &error);
      if (!m_materials[i]) {
        Log::EngineError("MeshRenderer on '{}': material {}: {}", owner, i, error);
        ok = false;
      }
    }
  }
  return ok;
}

void MeshRenderer::Awake() {
  if (m_meshPath.empty() && m_materialPaths.empty()) return;
  if (RenderAssetCache* cache = RenderAssetCache::Instance()) ResolveAssets(*cache);
}

void MeshRenderer::OnEnable() {
  if (m_activeIndex >= 0) return;
  m_activeIndex = static_cast<int>(s_active.size());
  s_active.push_back(this);
}

void MeshRenderer::OnDisable() {
  Unlist();
}

// Swap with the last entry, so leaving the list costs the same whatever its size.
void MeshRenderer::Unlist() {
  // An index of -1 means not listed, which lets the destructor run after OnDisable without
  // removing another entry.
  if (m_activeIndex < 0) return;
  MeshRenderer* last = s_active.back();
  s_active[m_activeIndex] = last;
  // With [A, B, C], B leaving moves C to index 1 and gives [A, C]. When this is itself the last
  // entry, the reset to -1 below must come after this write.
  last->m_activeIndex = m_activeIndex;
  s_active.pop_back();
  m_activeIndex = -1;
}

}  // namespace engine
