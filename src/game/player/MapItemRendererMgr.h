#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Trackable.h"
#include "game/player/AreaItemRenderer.h"
#include "game/player/ItemPosRotInfo.h"

namespace engine {
class EventPool;
class RenderBackend;
}  // namespace engine

namespace game {

class PlayerEntityViewAreaRefreshEvent;

// All instanced item renderers of the map: one per area and item type, the renderer of
// (area a, type t) at a * 3 + t. Item stacks register, move and remove their items here by
// handle; only the renderers of the areas in the player's view are drawn, once per frame from
// LateUpdate() (after every other per-frame update). The set follows
// PlayerEntityViewAreaRefreshEvent.
class MapItemRendererMgr : public engine::Trackable {
 public:
  static constexpr int areaItemTypeCount = 3;
  // Whether area i is in the player's view now (the player's CurrViewArea).
  using ViewAreaQuery = std::function<bool(int areaIndex)>;

  MapItemRendererMgr() = default;
  ~MapItemRendererMgr();
  MapItemRendererMgr(const MapItemRendererMgr&) = delete;
  MapItemRendererMgr& operator=(const MapItemRendererMgr&) = delete;

  static MapItemRendererMgr* Instance() { return s_instance; }
  // Changes whenever Instance is set up or torn down, so that a stack can tell that the
  // drawing its items were sent to is not the current one.
  static uint64_t InstanceGeneration() { return s_instanceGeneration; }

  // Sets Instance and creates area count x 3 renderers (area count from the item table) with
  // the meshes and materials of ItemInstanceAssets; draws everything until the player reports
  // its view; subscribes to the view event. `backend` must outlive UnInit(). A missing item
  // table row throws DataTableError (a content fault).
  void Init(engine::RenderBackend& backend);
  // Unsubscribes, releases every renderer's GPU buffers, drops the renderers and clears
  // Instance. Called by the destructor when still initialised.
  void UnInit();

  // Handle of the new item in the renderer of (area, type); 0 when there is no such renderer.
  int AddItemRenderer(int area, int itemTypeIndex, const ItemPosRotInfo& pose);
  void RefreshItemRenderer(int area, int itemTypeIndex, int itemIndex, const ItemPosRotInfo& pose);
  void DelItemRenderer(int area, int itemTypeIndex, int itemIndex);

  // Rebuilds the drawn set: every renderer with bMapPreview, otherwise those of the areas in
  // view (types 0, 1, 2 of each, in increasing area order). Renderers leaving the set get a
  // final fill and draw, those entering it a fresh one.
  void RefreshViewArea(bool bMapPreview);
  // Where RefreshViewArea(false) reads the view from (the player sets it when shown). Without
  // one no area is in view.
  void SetViewAreaQuery(ViewAreaQuery query) { m_viewAreaQuery = std::move(query); }

  // Per frame, after all other per-frame updates: Update() of every drawn renderer.
  void LateUpdate();

  int AreaCount() const { return static_cast<int>(areaItemRenderers.size()) / areaItemTypeCount; }
  // Null for an area or type outside the created range.
  AreaItemRenderer* GetRenderer(int area, int itemTypeIndex) const;

  std::vector<std::unique_ptr<AreaItemRenderer>> areaItemRenderers;
  std::vector<AreaItemRenderer*> listViewAreaItemRenderer;

 private:
  AreaItemRenderer* RendererFor(int area, int itemTypeIndex, const char* operation) const;
  void OnViewAreaRefresh(void* sender, const PlayerEntityViewAreaRefreshEvent& e);
  void RefillAndDrawList();

  ViewAreaQuery m_viewAreaQuery;
  // The pool the view event was subscribed on (null when not subscribed).
  engine::EventPool* m_eventPool = nullptr;
  bool m_initialised = false;
  static inline MapItemRendererMgr* s_instance = nullptr;
  static inline uint64_t s_instanceGeneration = 0;
};

}  // namespace game
