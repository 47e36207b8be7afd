#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavMesh.h"

namespace engine {

// Navigation meshes baked ahead of time, one file per scene ("<scene>.navmesh" in the content
// build's Nav folder), each stamped with the key of what it was baked from: the floor and
// obstacle boxes, the triangles and the bake settings. A file whose key differs from the scene
// being loaded is stale and ignored (the scene is baked at load instead), so a content change
// can never load a mesh that does not fit it.
class NavBakeCache {
 public:
  // FNV-1a over every number of the input and the settings, in order.
  static std::uint64_t Key(const NavBuildInput& input, const NavBuildSettings& settings);

  static std::filesystem::path FileFor(const std::filesystem::path& dir,
                                       const std::string& sceneName);

  // The mesh in `file` when its key is `key`; otherwise no mesh and `error` says why (missing,
  // stale, damaged).
  static NavMeshResult Load(const std::filesystem::path& file, std::uint64_t key);
  // Writes the mesh with its key (through a temporary file renamed into place). False with a
  // reason in `error` when the file cannot be written.
  static bool Write(const std::filesystem::path& file, std::uint64_t key, const NavMesh& mesh,
                    std::string* error);
};

}  // namespace engine
