/*
 * Turns the item table into filled mesh and material slots. Start checks that the whole table is
 * readable, then lets Begin size the slot arrays and set the count, and Load requests two assets
 * per row. The resource manager's callbacks lead each finished request to Complete, which converts
 * and stores the asset and counts it down, or to Fail, which reports it. Since Fail leaves the
 * count alone, one failed load keeps the done callback from running. Begin has to come before the
 * first Complete, because it sets the count and the arrays that Complete works on.
 */
#include "game/procedure/ItemAssetPreload.h"

#include <algorithm>
#include <exception>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/framework/Asset.h"
#include "engine/framework/MaterialAsset.h"
#include "engine/framework/MeshAsset.h"
#include "engine/render/RenderAssetCache.h"
#include "game/datatable/DTItem.h"
#include "game/player/ItemInstanceAssets.h"

namespace game {
namespace {

const char* RoleName(ItemAssetPreload::Role role) {
  return role == ItemAssetPreload::Role::Mesh ? "mesh" : "material";
}

// Reverses slot = area * 3 + type for log texts: slot 7 is area 7 / 3 = 2, item type 7 % 3 = 1.
std::string SlotText(int slot) {
  const int area = slot / ItemInstanceAssets::kItemTypesPerArea;
  const int type = slot % ItemInstanceAssets::kItemTypesPerArea;
  return engine::Format("area {0}, item type {1}", area,
                        ConfigPB::ItemType_Name(static_cast<ConfigPB::ItemType>(type)));
}

}  // namespace

ItemAssetPreload::ItemAssetPreload(engine::ResourceManager& resources,
                                   engine::RenderAssetCache& cache)
    : m_resources(resources), m_cache(cache) {}

ItemAssetPreload::~ItemAssetPreload() {
  CancelLoads();
}

void ItemAssetPreload::CancelLoads() {
  for (const engine::ResourceManager::LoadId id : m_loads) m_resources.CancelLoad(id);
  m_loads.clear();
}

bool ItemAssetPreload::Start(const DTItem& items, engine::PerformanceLevel level, Done onDone,
                             Failure onFailure) {
  const int areaCount = items.ItemAreaCount();
  // Every row first, so that a missing one starts no load at all.
  std::vector<const ConfigPB::Item*> rows;
  rows.reserve(static_cast<size_t>(areaCount) * ItemInstanceAssets::kItemTypesPerArea);
  try {
    // The loop order makes a row's index in the vector equal to its slot number, which the load
    // loop below relies on.
    for (int area = 0; area < areaCount; ++area)
      for (int type = 0; type < ItemInstanceAssets::kItemTypesPerArea; ++type)
        rows.push_back(&items.GetItem(area, static_cast<ConfigPB::ItemType>(type)));
  } catch (const std::exception& e) {
    const std::string error = engine::Format("item art: {0}", e.what());
    if (onFailure)
      onFailure(error);
    else
      engine::Log::Error("{}", error);
    return false;
  }
  // Must precede the loads: it cancels those of an earlier run and sets the count their successors
  // reduce.
  Begin(areaCount, std::move(onDone), std::move(onFailure));
  for (size_t slot = 0; slot < rows.size(); ++slot) {
    Load(rows[slot]->meshassetpath(), static_cast<int>(slot), Role::Mesh);
    Load(MaterialPath(*rows[slot], level), static_cast<int>(slot), Role::Material);
  }
  return true;
}

void ItemAssetPreload::Load(const std::string& assetPath, int slot, Role role) {
  engine::LoadAssetCallbacks callbacks;
  // The callbacks hold this, which is why the destructor cancels whatever is still in flight.
  callbacks.success = [this, slot, role](const std::string&, const engine::Asset* asset, float,
                                         void*) {
    // Convert first, unload second: Complete reads the mesh or material out of the asset, so the
    // asset must still be held then.
    Complete(slot, role, asset);
    m_resources.UnloadAsset(asset);
  };
  callbacks.failure = [this, slot, role](const std::string& assetName, const std::string& error,
                                         void*) { Fail(slot, role, assetName, error); };
  m_loads.push_back(m_resources.LoadAsset(assetPath, std::move(callbacks)));
}

void ItemAssetPreload::Begin(int areaCount, Done onDone, Failure onFailure) {
  CancelLoads();
  ItemInstanceAssets::Allocate(areaCount);
  m_onDone = std::move(onDone);
  m_onFailure = std::move(onFailure);
  // Two areas give 2 * 3 * 2 = 12 expected completions; a negative area count is treated as zero.
  m_pending = std::max(areaCount, 0) * ItemInstanceAssets::kItemTypesPerArea * kLoadsPerSlot;
  m_done = false;
  // With nothing to load no Complete would ever come, so the job has to finish here.
  if (m_pending == 0) {
    m_done = true;
    if (m_onDone) m_onDone();
  }
}

void ItemAssetPreload::Complete(int slot, Role role, const engine::Asset* asset) {
  // A late completion must not store anything or push the count below zero and run the done
  // callback again.
  if (m_done) {
    engine::Log::Warning("item art: a {} load for {} completed after all were done", RoleName(role),
                         SlotText(slot));
    return;
  }
  // An out-of-range slot or a null asset stores nothing but still reaches the countdown below;
  // otherwise the job would never end.
  const bool inRange =
      slot >= 0 && static_cast<size_t>(slot) < ItemInstanceAssets::areaInstanceMesh.size();
  if (inRange && asset != nullptr) {
    if (role == Role::Mesh && asset->AsMesh() != nullptr) {
      ItemInstanceAssets::areaInstanceMesh[slot] = m_cache.AddMesh(asset->Name(), *asset->AsMesh());
    } else if (role == Role::Material && asset->AsMaterial() != nullptr) {
      ItemInstanceAssets::areaInstanceMaterial[slot] =
          m_cache.AddMaterial(asset->Name(), *asset->AsMaterial());
    } else {
      engine::Log::Warning("item art for {}: {} is a {} asset, not a {}; the slot stays empty",
                           SlotText(slot), asset->Name(), engine::AssetKindName(asset->Kind()),
                           RoleName(role));
    }
  }
  if (--m_pending > 0) return;
  // Marked done before the callback runs, so code called from it already sees IsDone as true.
  m_done = true;
  m_loads.clear();
  if (m_onDone) m_onDone();
}

void ItemAssetPreload::Fail(int slot, Role role, const std::string& assetName,
                            const std::string& error) {
  const std::string message =
      engine::Format("item art for {0}: the {1} {2} did not load ({3}); start-up stops here",
                     SlotText(slot), RoleName(role), assetName, error);
  if (m_onFailure)
    m_onFailure(message);
  else
    engine::Log::Error("{}", message);
}

const std::string& ItemAssetPreload::MaterialPath(const ConfigPB::Item& row,
                                                  engine::PerformanceLevel level) {
  // Only Low takes the normal material; each other level gets the advanced one.
  return level == engine::PerformanceLevel::Low ? row.normaterialassetpath()
                                                : row.advmaterialassetpath();
}

}  // namespace game
