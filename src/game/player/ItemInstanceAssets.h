#pragma once

#include <vector>

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace game {

// The item meshes and materials, one per (area, item type) at slot area * 3 + type. Table
// loading fills them once before the game scene (an asset of the wrong kind leaves its slot
// empty) and they stay for the run; the instanced item drawing takes its mesh and material
// from the same slot. The assets are owned by the render asset cache; these are plain pointers.
class ItemInstanceAssets {
 public:
  static constexpr int kItemTypesPerArea = 3;

  static inline std::vector<const engine::Mesh*> areaInstanceMesh;
  static inline std::vector<const engine::Material*> areaInstanceMaterial;

  // 3 * areaCount empty slots in each array (previous contents are dropped).
  static void Allocate(int areaCount);
  static void Clear();

  static int SlotOf(int area, int itemType) { return area * kItemTypesPerArea + itemType; }
  // Null for an empty slot or one outside the arrays.
  static const engine::Mesh* MeshAt(int slot);
  static const engine::Material* MaterialAt(int slot);
};

}  // namespace game
