#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;
class Mesh;
class RenderAssetCache;

// Draws a mesh with one material per sub-mesh (slot i draws sub-mesh i; slots beyond the
// sub-meshes draw the last one again). Mesh and shared materials are plain pointers owned
// elsewhere.
//
// material() / materials() give this renderer its own copies: on first use each shared
// material is copied (named "<name> (Instance)") into a material the renderer owns and the
// slot is pointed at the copy; later calls return the same copies while the slots still hold
// them. A copy lives as long as the renderer, or until a later call copies a new shared material
// into that slot.
//
// While enabled in an active object the renderer is in activeRenderers(), the list backends
// draw from.
//
// Scene / prefab fields, all optional (asset paths, resolved through the RenderAssetCache when
// the component wakes):
//   { "type": "MeshRenderer", "mesh": "Assets/artres/Box.obj",
//     "materials": ["Assets/artres/Box.mat.json"], "enabled": true }
class MeshRenderer : public Component {
 public:
  MeshRenderer();
  ~MeshRenderer() override;

  Mesh* mesh() const { return m_mesh; }
  void SetMesh(Mesh* mesh) { m_mesh = mesh; }

  // Slot 0, or null without slots.
  Material* sharedMaterial() const;
  // Sets slot 0 (making it when there are no slots).
  void SetSharedMaterial(Material* material);
  const std::vector<Material*>& sharedMaterials() const { return m_materials; }
  void SetSharedMaterials(std::vector<Material*> materials);

  // This renderer's own copy of slot 0 (see above); null when slot 0 is empty.
  Material* material();
  const std::vector<Material*>& materials();

  // The mesh bounds carried to world space (empty at the position without a mesh).
  Bounds worldBounds() const;

  // Asset paths from a scene file; ResolveAssets looks them up (false, logged, when one
  // cannot be had; the others are still set).
  const std::string& meshPath() const { return m_meshPath; }
  const std::vector<std::string>& materialPaths() const { return m_materialPaths; }
  void SetAssetPaths(std::string meshPath, std::vector<std::string> materialPaths);
  bool ResolveAssets(RenderAssetCache& cache);

  // Enabled renderers of active objects, of every scene, in no particular order.
  static const std::vector<MeshRenderer*>& activeRenderers() { return s_active; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Material* InstanceOf(size_t slot);
  void Unlist();

  Mesh* m_mesh = nullptr;
  std::vector<Material*> m_materials;
  std::vector<std::unique_ptr<Material>> m_instances;  // by slot
  std::string m_meshPath;
  std::vector<std::string> m_materialPaths;
  int m_activeIndex = -1;

  static inline std::vector<MeshRenderer*> s_active;
};

}  // namespace engine
