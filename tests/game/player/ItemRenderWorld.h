#pragma once

#include <memory>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/framework/EventPool.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullRenderBackend.h"
#include "game/datatable/DTItem.h"
#include "game/player/MapItemRendererMgr.h"

namespace itemtest {

// The instanced item drawing of a map with `areaCount` areas, on the null backend: an item
// table, one distinct mesh (6 indices, so its draws can be told apart) and material per
// (area, type) slot, an event pool behind GameEntry, and an initialised MapItemRendererMgr.
class ItemRenderWorld {
 public:
  explicit ItemRenderWorld(int areaCount = 3);
  ~ItemRenderWorld();
  ItemRenderWorld(const ItemRenderWorld&) = delete;
  ItemRenderWorld& operator=(const ItemRenderWorld&) = delete;

  engine::NullRenderBackend& backend() { return m_backend; }
  engine::EventPool& events() { return m_events; }
  game::MapItemRendererMgr& mgr() { return m_mgr; }
  const engine::Mesh* mesh(int slot) const { return m_meshes[slot].get(); }
  game::AreaItemRenderer& renderer(int area, int type) { return *m_mgr.GetRenderer(area, type); }

  // The slots (area * 3 + type) drawn in the current backend frame, in draw order.
  std::vector<int> DrawnSlots() const;
  // A render frame: the backend's frame with the manager's late update inside it.
  void RenderFrame();

 private:
  engine::EventPool m_events;
  engine::NullRenderBackend m_backend;
  ConfigPB::Table m_table;
  std::unique_ptr<game::DTItem> m_items;
  std::vector<std::unique_ptr<engine::Mesh>> m_meshes;
  std::vector<std::unique_ptr<engine::Material>> m_materials;
  game::MapItemRendererMgr m_mgr;
};

}  // namespace itemtest
