#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/core/DevicePerformance.h"
#include "engine/framework/ResourceManager.h"

namespace engine {
class Asset;
class RenderAssetCache;
}  // namespace engine

namespace game {

class DTItem;

// The item meshes and materials of every area and item type, loaded once before the game
// scene into ItemInstanceAssets (slot area * 3 + type): the row's MeshAssetPath, and its
// NorMaterialAssetPath on Low devices or AdvMaterialAssetPath on Mid and High ones, from the
// item art ("artres"). The 6 x N loads of N areas are one preload job: Done runs once, when the
// last of them has completed, in whatever order they complete.
//
// An asset of the wrong kind (a material where a mesh belongs) leaves its slot empty and still
// counts. A load that fails (a missing or broken file) is a content fault: it is reported
// through Failure (logged as an error when there is none), naming the area, the item type and the
// file, and never counts, so start-up stops there. The meshes and materials themselves belong to
// the render asset cache; the loaded assets are handed back to the resource manager once converted.
class ItemAssetPreload {
 public:
  enum class Role { Mesh, Material };
  using Done = std::function<void()>;
  using Failure = std::function<void(const std::string& error)>;

  static constexpr const char* kBundle = "artres";
  static constexpr int kLoadsPerSlot = 2;  // a mesh and a material

  ItemAssetPreload(engine::ResourceManager& resources, engine::RenderAssetCache& cache);
  // Loads still in flight are cancelled.
  ~ItemAssetPreload();
  ItemAssetPreload(const ItemAssetPreload&) = delete;
  ItemAssetPreload& operator=(const ItemAssetPreload&) = delete;

  // Begin for the item table's areas, then two loads per row. False (after Failure) when the
  // table lacks a row of an area and type; no load is started then.
  bool Start(const DTItem& items, engine::PerformanceLevel level, Done onDone,
             Failure onFailure = {});

  // The counting alone: 3 x areaCount empty slots in each array of ItemInstanceAssets and
  // 6 x areaCount completions expected. With no area at all the job is done at once.
  void Begin(int areaCount, Done onDone, Failure onFailure = {});
  // One completed load for `slot`: the asset is converted and stored when it is of the role's
  // kind (null or another kind leaves the slot empty), and counted either way.
  void Complete(int slot, Role role, const engine::Asset* asset);
  // One failed load: reported, not counted.
  void Fail(int slot, Role role, const std::string& assetName, const std::string& error);

  int Pending() const { return m_pending; }
  bool IsDone() const { return m_done; }

  // The material the performance level asks for.
  static const std::string& MaterialPath(const ConfigPB::Item& row, engine::PerformanceLevel level);

 private:
  void Load(const std::string& assetPath, int slot, Role role);
  void CancelLoads();

  engine::ResourceManager& m_resources;
  engine::RenderAssetCache& m_cache;
  std::vector<engine::ResourceManager::LoadId> m_loads;
  Done m_onDone;
  Failure m_onFailure;
  int m_pending = 0;
  bool m_done = false;
};

}  // namespace game
