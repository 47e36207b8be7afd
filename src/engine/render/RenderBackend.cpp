/*
 * Checks buffer and draw requests before passing them to the On* hooks of a concrete backend.
 * m_buffers records the format and element count of each live buffer; Check and Upload test
 * requests against it, log refusals and return false. A frame runs BeginFrame, then draws, then
 * EndFrame, each forwarded to its hook. Instanced draws take their mesh and buffers from the
 * caller, whereas DrawRenderers gathers its work from MeshRenderer's active list. The latest
 * backend constructed is s_instance.
 */
#include "engine/render/RenderBackend.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

const char* FormatName(BufferFormat format) {
  switch (format) {
    case BufferFormat::Vector3:
      return "Vector3";
    case BufferFormat::Quaternion:
      return "Quaternion";
    case BufferFormat::UInt32:
      return "UInt32";
    case BufferFormat::Float:
      return "Float";
  }
  return "?";
}

}  // namespace

RenderBackend::RenderBackend() {
  s_instance = this;
}

RenderBackend::~RenderBackend() {
  // Destroying an older backend must not clear the pointer to a newer one.
  if (s_instance == this) s_instance = nullptr;
}

size_t RenderBackend::ElementSize(BufferFormat format) {
  switch (format) {
    case BufferFormat::Vector3:
      return sizeof(Vector3);
    case BufferFormat::Quaternion:
      return sizeof(Quaternion);
    case BufferFormat::UInt32:
      return sizeof(uint32_t);
    case BufferFormat::Float:
      return sizeof(float);
  }
  // Reached only for a value outside the enum; CreateBuffer takes a size of 0 as a reason to
  // refuse.
  return 0;
}

const RenderBackend::BufferInfo* RenderBackend::Find(GraphicsBuffer buffer) const {
  auto it = m_buffers.find(buffer.id);
  return it == m_buffers.end() ? nullptr : &it->second;
}

uint32_t RenderBackend::ElementCount(GraphicsBuffer buffer) const {
  const BufferInfo* info = Find(buffer);
  // Zero always means no live buffer, since CreateBuffer refuses empty ones.
  return info ? info->count : 0;
}

BufferFormat RenderBackend::FormatOf(GraphicsBuffer buffer) const {
  const BufferInfo* info = Find(buffer);
  // UInt32 is also the answer for a buffer that is not live, so use ElementCount to tell the two
  // apart.
  return info ? info->format : BufferFormat::UInt32;
}

GraphicsBuffer RenderBackend::CreateBuffer(BufferFormat format, uint32_t count) {
  if (count == 0 || ElementSize(format) == 0) {
    Log::EngineError("RenderBackend: refused a {} buffer of {} elements", FormatName(format),
                     count);
    return {};
  }
  // Ids count upward and are not handed out again on release, so a stale handle does not come to
  // name a newer buffer.
  const GraphicsBuffer buffer{m_nextId++};
  m_buffers.emplace(buffer.id, BufferInfo{format, count});
  OnCreateBuffer(buffer, format, count);
  return buffer;
}

// Tests in order that the buffer is live, has the expected format and holds at least minCount
// elements. The first failure is logged with `what` naming the caller's purpose.
bool RenderBackend::Check(GraphicsBuffer buffer, BufferFormat format, uint32_t minCount,
                          const char* what) const {
  const BufferInfo* info = Find(buffer);
  if (!info) {
    Log::EngineError("RenderBackend: {}: buffer {} is not a live buffer", what, buffer.id);
    return false;
  }
  if (info->format != format) {
    Log::EngineError("RenderBackend: {}: buffer {} holds {}, not {}", what, buffer.id,
                     FormatName(info->format), FormatName(format));
    return false;
  }
  if (info->count < minCount) {
    Log::EngineError("RenderBackend: {}: buffer {} has {} elements, needs {}", what, buffer.id,
                     info->count, minCount);
    return false;
  }
  return true;
}

bool RenderBackend::Upload(GraphicsBuffer buffer, BufferFormat format, const void* data,
                           size_t count, uint32_t startElement) {
  // A minimum of 0 checks only liveness and format here; the range test below needs the start
  // element too. Passing it also makes the Find below non-null.
  if (!Check(buffer, format, 0, "upload")) return false;
  // The sum is taken in 64 bits so it cannot wrap: start 4294967295 plus 2 elements gives
  // 4294967297 and is refused, where 32 bits would give 1 and pass.
  const uint64_t end = uint64_t{startElement} + count;
  const uint32_t capacity = Find(buffer)->count;
  if (end > capacity) {
    Log::EngineError("RenderBackend: upload of {} elements at {} overruns buffer {} of {}", count,
                     startElement, buffer.id, capacity);
    return false;
  }
  // An empty upload to a valid buffer succeeds without reaching the backend, so it does not count
  // as an upload there. The cast loses nothing, as count is within the 32-bit capacity.
  if (count > 0) OnSetData(buffer, data, startElement, static_cast<uint32_t>(count));
  return true;
}

bool RenderBackend::SetData(GraphicsBuffer buffer, std::span<const Vector3> data,
                            uint32_t startElement) {
  return Upload(buffer, BufferFormat::Vector3, data.data(), data.size(), startElement);
}

bool RenderBackend::SetData(GraphicsBuffer buffer, std::span<const float> data,
                            uint32_t startElement) {
  return Upload(buffer, BufferFormat::Float, data.data(), data.size(), startElement);
}

bool RenderBackend::SetData(GraphicsBuffer buffer, std::span<const Quaternion> data,
                            uint32_t startElement) {
  return Upload(buffer, BufferFormat::Quaternion, data.data(), data.size(), startElement);
}

bool RenderBackend::SetData(GraphicsBuffer buffer, std::span<const uint32_t> data,
                            uint32_t startElement) {
  return Upload(buffer, BufferFormat::UInt32, data.data(), data.size(), startElement);
}

void RenderBackend::ReleaseBuffer(GraphicsBuffer buffer) {
  // Releasing an unknown or already released handle does nothing, so the hook runs once per live
  // buffer.
  if (m_buffers.erase(buffer.id) == 0) return;
  OnReleaseBuffer(buffer);
}

InstanceBuffers RenderBackend::CreateInstanceBuffers(uint32_t capacity) {
  InstanceBuffers b;
  b.positions = CreateBuffer(BufferFormat::Vector3, capacity);
  b.rotations = CreateBuffer(BufferFormat::Vector3, capacity);
  b.scales = CreateBuffer(BufferFormat::Float, capacity);
  // All three or none: if one creation is refused, the others are released and the caller gets
  // null handles. A capacity of 0 ends here as well.
  if (b.positions.IsNull() || b.rotations.IsNull() || b.scales.IsNull()) ReleaseInstanceBuffers(b);
  return b;
}

bool RenderBackend::SetInstanceData(const InstanceBuffers& buffers,
                                    std::span<const Vector3> positions,
                                    std::span<const Vector3> rotations,
                                    std::span<const float> scales) {
  // Instance i is read across the three arrays, so their lengths must agree.
  if (positions.size() != rotations.size() || positions.size() != scales.size()) {
    Log::EngineError("RenderBackend: instance data of {} positions, {} rotations, {} scales",
                     positions.size(), rotations.size(), scales.size());
    return false;
  }
  const auto n = static_cast<uint32_t>(positions.size());
  // Check all three first, so a refused upload leaves the buffers consistent.
  if (!Check(buffers.positions, BufferFormat::Vector3, n, "instance positions") ||
      !Check(buffers.rotations, BufferFormat::Vector3, n, "instance rotations") ||
      !Check(buffers.scales, BufferFormat::Float, n, "instance scales"))
    return false;
  return SetData(buffers.positions, positions) && SetData(buffers.rotations, rotations) &&
         SetData(buffers.scales, scales);
}

// Tolerates a partly created set, because ReleaseBuffer ignores handles that are not live.
// Resetting the caller's struct keeps it from using the old handles.
void RenderBackend::ReleaseInstanceBuffers(InstanceBuffers& buffers) {
  ReleaseBuffer(buffers.positions);
  ReleaseBuffer(buffers.rotations);
  ReleaseBuffer(buffers.scales);
  buffers = InstanceBuffers{};
}

// Goes through the ordinary upload, so the args buffer must be a UInt32 buffer with room for the
// whole array.
bool RenderBackend::SetArgs(GraphicsBuffer args, const IndirectDrawArgs& values) {
  const auto array = values.ToArray();
  return SetData(args, std::span<const uint32_t>(array));
}

// A sub-mesh index out of range gives zero for the index count, start and base vertex, because
// GetSubMesh returns a default descriptor.
IndirectDrawArgs RenderBackend::ArgsFor(const Mesh& mesh, int subMesh, uint32_t instanceCount) {
  IndirectDrawArgs args;
  args.indexCount = mesh.GetIndexCount(subMesh);
  args.instanceCount = instanceCount;
  args.startIndex = mesh.GetIndexStart(subMesh);
  // The args buffer holds unsigned values, so a negative base keeps its bit pattern: -1 is stored
  // as 4294967295.
  args.baseVertex = static_cast<uint32_t>(mesh.GetBaseVertex(subMesh));
  return args;
}

void RenderBackend::BeginFrame() {
  ++m_frames;
  OnBeginFrame();
}

bool RenderBackend::DrawMeshInstancedIndirect(const Mesh& mesh, int subMesh,
                                              const Material& material,
                                              const InstanceBuffers& buffers, GraphicsBuffer args,
                                              const Bounds& bounds) {
  // Checked here because Mesh would answer a bad index with an empty range instead of an error.
  if (subMesh < 0 || subMesh >= mesh.subMeshCount()) {
    Log::EngineError("RenderBackend: mesh '{}' has no sub-mesh {}", mesh.name(), subMesh);
    return false;
  }
  // The buffers are checked again at each draw, since they may have been released after the caller
  // filled them. One refusal stops the draw before the backend sees it.
  if (!Check(args, BufferFormat::UInt32, kIndirectArgsCount, "indirect arguments") ||
      !Check(buffers.positions, BufferFormat::Vector3, 1, "instance positions") ||
      !Check(buffers.rotations, BufferFormat::Vector3, 1, "instance rotations") ||
      !Check(buffers.scales, BufferFormat::Float, 1, "instance scales"))
    return false;
  OnDrawMeshInstancedIndirect(mesh, subMesh, material, buffers, args, bounds);
  return true;
}

void RenderBackend::DrawRenderers(const Camera* camera, const Scene* scene) {
  // Called before the early return, so a backend that wants no renderer draws still learns the
  // camera.
  OnBeginRenderers(camera);
  if (!WantsRendererDraws()) return;
  for (const MeshRenderer* r : MeshRenderer::activeRenderers()) {
    const Mesh* mesh = r->mesh();
    // Besides having nothing to draw, a mesh without sub-meshes would turn the clamp below into
    // index -1.
    if (!mesh || mesh->subMeshCount() == 0) continue;
    // A null scene means renderers of every scene are drawn.
    if (scene && r->gameObject()->scene() != scene) continue;
    const auto& slots = r->sharedMaterials();
    // One record is reused for all slots of the renderer, and only its sub-mesh and material
    // change. A backend that keeps it must copy it, as the hook receives a reference.
    RendererDraw draw;
    draw.renderer = r;
    draw.mesh = mesh;
    draw.localToWorld = r->transform()->localToWorldMatrix();
    for (size_t i = 0; i < slots.size(); ++i) {
      // An empty slot is skipped but still takes up its index, so later materials stay with their
      // own sub-meshes.
      if (!slots[i]) continue;
      // With 2 sub-meshes and 4 filled slots, the slots draw sub-meshes 0, 1, 1, 1. With 3
      // sub-meshes and 1 slot, only sub-mesh 0 is drawn.
      draw.subMesh = std::min(static_cast<int>(i), mesh->subMeshCount() - 1);
      draw.material = slots[i];
      OnDrawRenderer(draw);
    }
  }
}

void RenderBackend::EndFrame() {
  OnEndFrame();
}

}  // namespace engine
