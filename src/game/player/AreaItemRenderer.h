#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"
#include "game/player/ItemHandleTable.h"
#include "game/player/ItemPosRotInfo.h"

namespace engine {
class Material;
class Mesh;
class RenderBackend;
}  // namespace engine

namespace game {

// Draws every item of one area and item type with one indirect instanced draw per frame.
// Items are addressed by handles (1, 2, ...; never reused). Live poses are kept densely in the
// staging arrays, already in the backend's element formats, with a handle -> slot table; a
// removal moves the last item into the freed slot. Filling the GPU buffers is therefore one
// straight copy of the first `ItemCount()` elements. The order of instances carries no meaning.
//
// Holds at most kMaxItems live items: the staging arrays and buffers are made once at full size
// and never grow. The backend must outlive the renderer (or its Release()).
class AreaItemRenderer {
 public:
  static constexpr uint32_t kMaxItems = engine::kInstanceBufferCapacity;

  // `label` names the renderer in log lines ("area 1 AdvItem"). Mesh and material may be null
  // (an item asset that failed to load): the renderer keeps its items but draws nothing.
  AreaItemRenderer(engine::RenderBackend& backend, const engine::Mesh* mesh,
                   const engine::Material* material, std::string label);
  ~AreaItemRenderer();
  AreaItemRenderer(const AreaItemRenderer&) = delete;
  AreaItemRenderer& operator=(const AreaItemRenderer&) = delete;

  // Registers a new item; returns its handle.
  int AddItemRender(const ItemPosRotInfo& pose);
  // Sets the pose under `handle`; an absent handle is added under that handle.
  void RefreshItemRender(int handle, const ItemPosRotInfo& pose);
  // Removes the handle; an absent one is ignored.
  void DelItemRender(int handle);
  // Copies all live poses and the draw arguments to the GPU buffers.
  void UpdateBuffers();
  // Brings the buffers up to date when something changed (after the first fill only the slots
  // written since the last one are copied, and the arguments only when they differ), then
  // draws.
  void Update();
  // Releases the four GPU buffers; the renderer draws nothing afterwards.
  void Release();

  int ItemCount() const { return static_cast<int>(m_count); }
  // The pose under `handle`, or null when the handle is not live.
  const ItemPosRotInfo* GetItemPosRotInfo(int handle) const;
  const engine::Mesh* instanceMesh() const { return m_mesh; }
  const engine::Material* instanceMaterial() const { return m_material; }
  const engine::InstanceBuffers& instanceBuffers() const { return m_buffers; }
  engine::GraphicsBuffer argsBuffer() const { return m_argsBuffer; }
  const std::array<uint32_t, engine::kIndirectArgsCount>& args() const { return m_args; }
  const std::string& label() const { return m_label; }

  // Last handle given out (0 before the first).
  int itemIndex = 0;
  // The table changed since the buffers were last filled.
  bool bDirty = true;

 private:
  void Store(uint32_t slot, const ItemPosRotInfo& pose);
  bool Insert(int handle, const ItemPosRotInfo& pose);
  void MarkChanged(uint32_t slot);
  void ClearChanged() {
    m_changedBegin = kNoChange;
    m_changedEnd = 0;
  }
  // Copies the slots written since the last fill and the arguments when they changed.
  void UploadChanged();
  engine::IndirectDrawArgs CurrentArgs() const;

  engine::RenderBackend* m_backend;
  const engine::Mesh* m_mesh;
  const engine::Material* m_material;
  std::string m_label;

  engine::InstanceBuffers m_buffers;
  engine::GraphicsBuffer m_argsBuffer;
  std::array<uint32_t, engine::kIndirectArgsCount> m_args{};

  // Dense by slot; the first m_count entries are live.
  std::vector<ItemPosRotInfo> m_poses;
  std::vector<engine::Vector3> m_positions;
  std::vector<engine::Vector3> m_rotations;  // radians, as ItemPosRotInfo::rot
  std::vector<float> m_scales;
  std::vector<int> m_slotHandles;
  ItemHandleTable m_handleSlots;
  uint32_t m_count = 0;
  // Slots [m_changedBegin, m_changedEnd) were written since the buffers were last filled; the
  // buffers hold the staged poses everywhere else (once m_filled).
  static constexpr uint32_t kNoChange = UINT32_MAX;
  uint32_t m_changedBegin = kNoChange;
  uint32_t m_changedEnd = 0;
  bool m_filled = false;
  bool m_overflowLogged = false;
};

}  // namespace game
