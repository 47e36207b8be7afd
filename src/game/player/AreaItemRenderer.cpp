/*
 * Keeps the live item poses packed in CPU staging arrays and mirrors them to GPU buffers for one
 * indirect instanced draw. Adding, refreshing or removing an item edits only the staging side,
 * widens a range of changed slots and sets bDirty. Update then uploads before it draws: everything
 * on the first fill, afterwards just that range and the draw arguments if they differ. The handle
 * table, slot handles, poses and count describe the same packing, so they must change together.
 */
#include "game/player/AreaItemRenderer.h"

#include <algorithm>
#include <span>

#include "engine/core/Log.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"

namespace game {

namespace {

// Items may lie anywhere on the map: one box around the whole world, centred on the origin.
const engine::Bounds kDrawBounds(engine::Vector3(0.0f), engine::Vector3(256.0f));

}  // namespace

AreaItemRenderer::AreaItemRenderer(engine::RenderBackend& backend, const engine::Mesh* mesh,
                                   const engine::Material* material, std::string label)
    : m_backend(&backend),
      m_mesh(mesh),
      m_material(material),
      m_label(std::move(label)),
      m_poses(kMaxItems),
      m_positions(kMaxItems),
      m_rotations(kMaxItems),
      m_scales(kMaxItems),
      m_slotHandles(kMaxItems, 0),
      m_handleSlots(kMaxItems) {
  m_buffers = backend.CreateInstanceBuffers(kMaxItems);
  m_argsBuffer = backend.CreateArgsBuffer();
}

AreaItemRenderer::~AreaItemRenderer() {
  Release();
}

void AreaItemRenderer::MarkChanged(uint32_t slot) {
  // No branch: an empty range is (kNoChange, 0), so the first slot sets both ends.
  m_changedBegin = std::min(m_changedBegin, slot);
  m_changedEnd = std::max(m_changedEnd, slot + 1);
}

// Every new or refreshed pose goes through here, so the lookup copy, the three upload arrays and
// the changed range stay in step.
void AreaItemRenderer::Store(uint32_t slot, const ItemPosRotInfo& pose) {
  MarkChanged(slot);
  m_poses[slot] = pose;
  m_positions[slot] = pose.pos;
  m_rotations[slot] = pose.rot;  // the angles; the item shader turns them (ItemRotation)
  m_scales[slot] = pose.scale;
}

bool AreaItemRenderer::Insert(int handle, const ItemPosRotInfo& pose) {
  if (m_count >= kMaxItems) {
    // The capacities of all holders of one area and type must stay within the buffers; say so
    // once per overflow episode rather than every frame.
    if (!m_overflowLogged) {
      engine::Log::Error("AreaItemRenderer {}: more than {} items; item {} is not drawn", m_label,
                         kMaxItems, handle);
      m_overflowLogged = true;
    }
    return false;
  }
  // The handle is registered before anything is staged, so a refused handle leaves the arrays and
  // the count as they were.
  if (!m_handleSlots.Set(handle, static_cast<int>(m_count))) {
    engine::Log::Error("AreaItemRenderer {}: item handle {} is not valid", m_label, handle);
    return false;
  }
  m_slotHandles[m_count] = handle;
  Store(m_count, pose);
  ++m_count;
  return true;
}

// The handle is returned even when Insert refuses the item for lack of room. A later
// RefreshItemRender with it finds no slot and tries the insert again, so the item can appear once
// others are gone.
int AreaItemRenderer::AddItemRender(const ItemPosRotInfo& pose) {
  ++itemIndex;
  Insert(itemIndex, pose);
  bDirty = true;
  return itemIndex;
}

void AreaItemRenderer::RefreshItemRender(int handle, const ItemPosRotInfo& pose) {
  const int slot = m_handleSlots.Find(handle);
  if (slot >= 0) {
    Store(static_cast<uint32_t>(slot), pose);
  } else {
    Insert(handle, pose);
  }
  bDirty = true;
}

// With 5 items, removing the one in slot 1 copies slot 4 into slot 1, points the moved handle
// there and leaves 4 items. Removing the last slot needs no copy, only the smaller count.
void AreaItemRenderer::DelItemRender(int handle) {
  const int slot = m_handleSlots.Erase(handle);
  bDirty = true;
  if (slot < 0) return;
  const uint32_t last = m_count - 1;
  if (static_cast<uint32_t>(slot) != last) {
    // Keep the live poses dense: the last item takes the freed slot.
    const int moved = m_slotHandles[last];
    m_poses[slot] = m_poses[last];
    m_positions[slot] = m_positions[last];
    m_rotations[slot] = m_rotations[last];
    m_scales[slot] = m_scales[last];
    m_slotHandles[slot] = moved;
    m_handleSlots.Set(moved, slot);
    MarkChanged(static_cast<uint32_t>(slot));
  }
  m_slotHandles[last] = 0;
  --m_count;
  if (m_count < kMaxItems) m_overflowLogged = false;
}

// The pointer refers to a slot, not to an item: after a removal the same slot may hold another
// item's pose, so don't keep it across changes.
const ItemPosRotInfo* AreaItemRenderer::GetItemPosRotInfo(int handle) const {
  const int slot = m_handleSlots.Find(handle);
  return slot >= 0 ? &m_poses[slot] : nullptr;
}

engine::IndirectDrawArgs AreaItemRenderer::CurrentArgs() const {
  engine::IndirectDrawArgs args;
  if (m_mesh) args = engine::RenderBackend::ArgsFor(*m_mesh, 0, m_count);
  // Set again because without a mesh the arguments are still at their defaults.
  args.instanceCount = m_count;
  return args;
}

void AreaItemRenderer::UpdateBuffers() {
  if (m_buffers.positions.IsNull() || m_argsBuffer.IsNull()) return;
  m_backend->SetInstanceData(m_buffers,
                             std::span<const engine::Vector3>(m_positions.data(), m_count),
                             std::span<const engine::Vector3>(m_rotations.data(), m_count),
                             std::span<const float>(m_scales.data(), m_count));
  const engine::IndirectDrawArgs args = CurrentArgs();
  m_args = args.ToArray();
  m_backend->SetArgs(m_argsBuffer, args);
  ClearChanged();
  m_filled = true;
}

void AreaItemRenderer::UploadChanged() {
  if (m_buffers.positions.IsNull() || m_argsBuffer.IsNull()) return;
  // Slots at or past the count are not drawn; a removal that left them changed needs nothing.
  const uint32_t begin = m_changedBegin;
  // If only slot 9 of 10 changed and was then removed, begin and end are both 9 and nothing is
  // copied. Filling that slot again goes through Store, which marks it anew.
  const uint32_t end = std::min(m_changedEnd, m_count);
  if (begin < end) {
    const size_t n = end - begin;
    m_backend->SetData(m_buffers.positions,
                       std::span<const engine::Vector3>(m_positions.data() + begin, n), begin);
    m_backend->SetData(m_buffers.rotations,
                       std::span<const engine::Vector3>(m_rotations.data() + begin, n), begin);
    m_backend->SetData(m_buffers.scales, std::span<const float>(m_scales.data() + begin, n), begin);
  }
  ClearChanged();
  const engine::IndirectDrawArgs args = CurrentArgs();
  const auto values = args.ToArray();
  // Moving items without changing their number leaves the arguments equal, which saves this write.
  if (values != m_args) {
    m_args = values;
    m_backend->SetArgs(m_argsBuffer, args);
  }
}

void AreaItemRenderer::Update() {
  if (bDirty) {
    if (m_filled) {
      UploadChanged();
    } else {
      UpdateBuffers();
    }
    bDirty = false;
  }
  if (!m_mesh || m_mesh->subMeshCount() == 0 || !m_material || m_buffers.positions.IsNull() ||
      m_argsBuffer.IsNull())
    return;
  m_backend->DrawMeshInstancedIndirect(*m_mesh, 0, *m_material, m_buffers, m_argsBuffer,
                                       kDrawBounds);
}

void AreaItemRenderer::Release() {
  if (!m_backend) return;
  m_backend->ReleaseInstanceBuffers(m_buffers);
  m_backend->ReleaseBuffer(m_argsBuffer);
  // The empty handle makes Update and both upload methods return early from now on.
  m_argsBuffer = {};
}

}  // namespace game
