/*
 * Builds and tears down the setting in which the instanced item drawing is tested, and reads back
 * what was drawn. The constructor fills an item table and the shared asset arrays with one entry
 * per (area, type) slot, and starts the manager last because it draws from them. A test changes
 * items or the view, calls RenderFrame, then asks DrawnSlots, which tells slots apart by mesh
 * pointer.
 */
#include "ItemRenderWorld.h"

#include <string>

#include "engine/app/EngineServices.h"
#include "game/player/ItemInstanceAssets.h"
#include "game/procedure/GameEntry.h"

namespace itemtest {

ItemRenderWorld::ItemRenderWorld(int areaCount) {
  engine::EngineServices services;
  services.event = &m_events;
  game::GameEntry::InitBuiltinComponents(services);

  for (int area = 0; area < areaCount; ++area) {
    for (int type = 0; type < game::MapItemRendererMgr::areaItemTypeCount; ++type) {
      ConfigPB::Item* row = m_table.add_item();
      row->set_areaid(area);
      row->set_itemtype(static_cast<ConfigPB::ItemType>(type));
      row->set_meshassetpath("artres/Item" + std::to_string(area) + "_" + std::to_string(type));
    }
  }
  m_items = std::make_unique<game::DTItem>(m_table.item());

  game::ItemInstanceAssets::Allocate(areaCount);
  // The shared arrays get raw pointers while m_meshes and m_materials keep ownership, so those
  // vectors must outlive the manager's use of them.
  for (int slot = 0; slot < areaCount * game::MapItemRendererMgr::areaItemTypeCount; ++slot) {
    auto mesh = std::make_unique<engine::Mesh>("item" + std::to_string(slot));
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh->SetTriangles({0, 1, 2, 1, 3, 2});
    game::ItemInstanceAssets::areaInstanceMesh[slot] = mesh.get();
    m_meshes.push_back(std::move(mesh));
    auto material = std::make_unique<engine::Material>("Item", "item" + std::to_string(slot));
    game::ItemInstanceAssets::areaInstanceMaterial[slot] = material.get();
    m_materials.push_back(std::move(material));
  }
  m_mgr.Init(m_backend);
}

// Undoes the constructor in reverse, so the manager lets go while the assets and event pool still
// exist. A test may have called UnInit already, so this can be the second call.
ItemRenderWorld::~ItemRenderWorld() {
  m_mgr.UnInit();
  game::ItemInstanceAssets::Clear();
  game::GameEntry::Clear();
}

std::vector<int> ItemRenderWorld::DrawnSlots() const {
  std::vector<int> slots;
  for (const auto& draw : m_backend.instancedDraws()) {
    for (size_t slot = 0; slot < m_meshes.size(); ++slot) {
      if (draw.mesh == m_meshes[slot].get()) slots.push_back(static_cast<int>(slot));
    }
  }
  return slots;
}

void ItemRenderWorld::RenderFrame() {
  m_backend.BeginFrame();
  m_mgr.LateUpdate();
  m_backend.EndFrame();
}

}  // namespace itemtest
