/*
 * Keeps the static mesh and material arrays at equal length and answers slot lookups with null
 * instead of reading outside them.
 */
#include "game/player/ItemInstanceAssets.h"

#include <algorithm>

namespace game {

void ItemInstanceAssets::Allocate(int areaCount) {
  // A negative count becomes 0 before the cast, which would otherwise wrap to a huge size. Four
  // areas give 12 slots.
  const size_t slots = static_cast<size_t>(std::max(areaCount, 0)) * kItemTypesPerArea;
  areaInstanceMesh.assign(slots, nullptr);
  areaInstanceMaterial.assign(slots, nullptr);
}

void ItemInstanceAssets::Clear() {
  areaInstanceMesh.clear();
  areaInstanceMaterial.clear();
}

const engine::Mesh* ItemInstanceAssets::MeshAt(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= areaInstanceMesh.size()) return nullptr;
  return areaInstanceMesh[slot];
}

const engine::Material* ItemInstanceAssets::MaterialAt(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= areaInstanceMaterial.size()) return nullptr;
  return areaInstanceMaterial[slot];
}

}  // namespace game
