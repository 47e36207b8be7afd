/*
 * Owns one renderer per area and item type in a flat array, plus a list of plain pointers to those
 * drawn now. Item calls find a renderer by index and forward to it whether or not it is in the
 * list. The view event rebuilds the list, and LateUpdate updates what is on it. Init must run
 * before item calls can find a renderer, and UnInit empties the list before destroying what it
 * points to.
 */
#include "game/player/MapItemRendererMgr.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/framework/EventPool.h"
#include "game/datatable/DTItem.h"
#include "game/player/ItemInstanceAssets.h"
#include "game/player/PlayerEntityViewAreaRefreshEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {

MapItemRendererMgr::~MapItemRendererMgr() {
  if (m_initialised) UnInit();
}

void MapItemRendererMgr::Init(engine::RenderBackend& backend) {
  if (m_initialised) {
    engine::Log::Warning("MapItemRendererMgr: Init called twice; the first set is released");
    // This also removes the earlier event subscription, so the handler is not registered twice.
    UnInit();
  }
  // Set before the renderers are built: if a missing table row throws below, the destructor still
  // releases those already created.
  m_initialised = true;
  s_instance = this;
  ++s_instanceGeneration;

  const DTItem* items = DTItem::Instance();
  if (!items) engine::Log::Error("MapItemRendererMgr: no item table, so no item renderers");
  // Without a table the count is 0 and Init carries on with empty lists, so each later lookup
  // gives null.
  const int areaCount = items ? items->ItemAreaCount() : 0;
  areaItemRenderers.clear();
  areaItemRenderers.reserve(static_cast<size_t>(areaCount) * areaItemTypeCount);
  for (int area = 0; area < areaCount; ++area) {
    for (int type = 0; type < areaItemTypeCount; ++type) {
      const auto itemType = static_cast<ConfigPB::ItemType>(type);
      // The row is used only for the log text, but this lookup also makes a missing row stop Init
      // even when both assets are present.
      const ConfigPB::Item& row = items->GetItem(area, itemType);
      const int slot = ItemInstanceAssets::SlotOf(area, type);
      const engine::Mesh* mesh = ItemInstanceAssets::MeshAt(slot);
      const engine::Material* material = ItemInstanceAssets::MaterialAt(slot);
      std::string label = "area " + std::to_string(area) + " " + ConfigPB::ItemType_Name(itemType);
      if (!mesh || !material) {
        engine::Log::Error("MapItemRendererMgr: {} has no {} (mesh '{}'); its items are not drawn",
                           label, mesh ? "material" : "mesh", row.meshassetpath());
      }
      // Added even when an asset is missing, because lookups compute the position and a gap would
      // shift all later renderers. Area 2, type 1 must be at index 7.
      areaItemRenderers.push_back(
          std::make_unique<AreaItemRenderer>(backend, mesh, material, std::move(label)));
    }
  }
  listViewAreaItemRenderer.clear();
  listViewAreaItemRenderer.reserve(areaItemRenderers.size());
  // The drawn list is still empty here, so the first refill inside does nothing and each renderer
  // is updated once.
  RefreshViewArea(true);

  // Remembered so that UnInit unsubscribes from this same pool, whatever the service table holds
  // by then.
  m_eventPool = GameEntry::Services().event;
  if (m_eventPool) {
    m_eventPool->Subscribe(PlayerEntityViewAreaRefreshEvent::EventId, this,
                           &MapItemRendererMgr::OnViewAreaRefresh);
  } else {
    engine::Log::Error(
        "MapItemRendererMgr: no event pool; the drawn areas will not follow the "
        "player's view");
  }
}

void MapItemRendererMgr::UnInit() {
  if (m_eventPool) {
    m_eventPool->Unsubscribe(PlayerEntityViewAreaRefreshEvent::EventId, this,
                             &MapItemRendererMgr::OnViewAreaRefresh);
    m_eventPool = nullptr;
  }
  listViewAreaItemRenderer.clear();
  for (auto& renderer : areaItemRenderers) renderer->Release();
  areaItemRenderers.clear();
  m_initialised = false;
  // The generation changes only if this manager is still the current one; tearing down a replaced
  // manager must not disturb its successor.
  if (s_instance == this) {
    s_instance = nullptr;
    ++s_instanceGeneration;
  }
}

AreaItemRenderer* MapItemRendererMgr::GetRenderer(int area, int itemTypeIndex) const {
  // The type needs its own check because a wrong one can still give an index inside the array:
  // area 0, type 3 would reach index 3, which is area 1, type 0.
  if (area < 0 || itemTypeIndex < 0 || itemTypeIndex >= areaItemTypeCount) return nullptr;
  const size_t index = static_cast<size_t>(area) * areaItemTypeCount + itemTypeIndex;
  return index < areaItemRenderers.size() ? areaItemRenderers[index].get() : nullptr;
}

AreaItemRenderer* MapItemRendererMgr::RendererFor(int area, int itemTypeIndex,
                                                  const char* operation) const {
  AreaItemRenderer* renderer = GetRenderer(area, itemTypeIndex);
  if (!renderer) {
    engine::Log::Error("MapItemRendererMgr::{}: no renderer for area {} and item type {}",
                       operation, area, itemTypeIndex);
  }
  return renderer;
}

int MapItemRendererMgr::AddItemRenderer(int area, int itemTypeIndex, const ItemPosRotInfo& pose) {
  AreaItemRenderer* renderer = RendererFor(area, itemTypeIndex, "AddItemRenderer");
  // Real handles are positive, so 0 cannot be mistaken for an item.
  return renderer ? renderer->AddItemRender(pose) : 0;
}

void MapItemRendererMgr::RefreshItemRenderer(int area, int itemTypeIndex, int itemIndex,
                                             const ItemPosRotInfo& pose) {
  if (AreaItemRenderer* renderer = RendererFor(area, itemTypeIndex, "RefreshItemRenderer")) {
    renderer->RefreshItemRender(itemIndex, pose);
  }
}

void MapItemRendererMgr::DelItemRenderer(int area, int itemTypeIndex, int itemIndex) {
  if (AreaItemRenderer* renderer = RendererFor(area, itemTypeIndex, "DelItemRenderer")) {
    renderer->DelItemRender(itemIndex);
  }
}

void MapItemRendererMgr::RefillAndDrawList() {
  for (AreaItemRenderer* renderer : listViewAreaItemRenderer) {
    // The flag is set whether or not an item changed, unlike in LateUpdate, which leaves it as it
    // is.
    renderer->bDirty = true;
    renderer->Update();
  }
}

void MapItemRendererMgr::RefreshViewArea(bool bMapPreview) {
  // Must run before the list is cleared, while the renderers about to leave are still on it. One
  // that stays in view is updated here and again at the end.
  RefillAndDrawList();
  listViewAreaItemRenderer.clear();
  if (bMapPreview) {
    for (auto& renderer : areaItemRenderers) listViewAreaItemRenderer.push_back(renderer.get());
  } else if (m_viewAreaQuery) {
    const int areaCount = AreaCount();
    for (int area = 0; area < areaCount; ++area) {
      if (!m_viewAreaQuery(area)) continue;
      for (int type = 0; type < areaItemTypeCount; ++type) {
        // Never null, since area and type are both within the created range; the update loops use
        // the pointers without a check.
        listViewAreaItemRenderer.push_back(GetRenderer(area, type));
      }
    }
  }
  RefillAndDrawList();
}

void MapItemRendererMgr::LateUpdate() {
  // Renderers off the list still accept item changes but get no update until a rebuild brings them
  // back.
  for (AreaItemRenderer* renderer : listViewAreaItemRenderer) renderer->Update();
}

void MapItemRendererMgr::OnViewAreaRefresh(void* /*sender*/,
                                           const PlayerEntityViewAreaRefreshEvent& /*e*/) {
  // The event's content is ignored and the view is read through the query, so the query must
  // already give the new view when the event is handled.
  RefreshViewArea(false);
}

}  // namespace game
