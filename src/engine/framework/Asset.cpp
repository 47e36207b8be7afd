/*
 * Names asset kinds and turns an Asset pointer into its concrete type by comparing the stored
 * kind.
 */
#include "engine/framework/Asset.h"

#include "engine/framework/BytesAsset.h"
#include "engine/framework/JsonAsset.h"
#include "engine/framework/MaterialAsset.h"
#include "engine/framework/MeshAsset.h"
#include "engine/framework/SoundAsset.h"

namespace engine {

std::string_view AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Mesh:
      return "mesh";
    case AssetKind::Material:
      return "material";
    case AssetKind::Json:
      return "json";
    case AssetKind::Sound:
      return "sound";
    case AssetKind::Bytes:
      return "bytes";
  }
  // Reached only by a value outside the enumerators; without a default label a compiler can warn
  // when a new kind has no case.
  return "unknown";
}

// The static_cast checks nothing itself, so each kind value must be passed to the Asset
// constructor by its own class alone.
const MeshAsset* Asset::AsMesh() const {
  return m_kind == AssetKind::Mesh ? static_cast<const MeshAsset*>(this) : nullptr;
}
const MaterialAsset* Asset::AsMaterial() const {
  return m_kind == AssetKind::Material ? static_cast<const MaterialAsset*>(this) : nullptr;
}
const JsonAsset* Asset::AsJson() const {
  return m_kind == AssetKind::Json ? static_cast<const JsonAsset*>(this) : nullptr;
}
const SoundAsset* Asset::AsSound() const {
  return m_kind == AssetKind::Sound ? static_cast<const SoundAsset*>(this) : nullptr;
}
const BytesAsset* Asset::AsBytes() const {
  return m_kind == AssetKind::Bytes ? static_cast<const BytesAsset*>(this) : nullptr;
}

}  // namespace engine
