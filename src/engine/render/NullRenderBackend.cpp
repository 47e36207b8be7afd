/*
 * Stores buffer contents in ordinary vectors and logs draws instead of sending them to a device.
 * The On* hooks are called by the RenderBackend base, which validates handles, formats and ranges
 * first, so they index storage without checks of their own. m_storage is keyed by buffer id and
 * lives from OnCreateBuffer to OnReleaseBuffer, across frames. The draw lists and the camera cover
 * one frame: OnBeginFrame resets them, and they stay readable after OnEndFrame.
 */
#include "engine/render/NullRenderBackend.h"

#include <cstring>

#include "engine/render/Material.h"

namespace engine {
namespace {

// Record lists start with room for a busy frame, so the first frames do not grow them.
constexpr size_t kReservedDraws = 256;

// Start and count are in elements, not bytes. The storage must already span start + count, since
// nothing is resized here.
template <typename T>
void CopyInto(std::vector<T>& storage, const void* data, uint32_t start, uint32_t count) {
  std::memcpy(storage.data() + start, data, sizeof(T) * count);
}

}  // namespace

NullRenderBackend::NullRenderBackend() {
  m_instanced.reserve(kReservedDraws);
  m_renderers.reserve(kReservedDraws);
}

const NullRenderBackend::Storage* NullRenderBackend::Find(GraphicsBuffer buffer) const {
  auto it = m_storage.find(buffer.id);
  return it == m_storage.end() ? nullptr : &it->second;
}

std::span<const Vector3> NullRenderBackend::Vector3Data(GraphicsBuffer buffer) const {
  const Storage* s = Find(buffer);
  // The span points into the live storage, so it shows later uploads and must not be used after
  // the buffer is released. Only the vector matching the buffer's format is filled, which is why
  // another format reads as empty.
  return s ? std::span<const Vector3>(s->vectors) : std::span<const Vector3>();
}

std::span<const Quaternion> NullRenderBackend::QuaternionData(GraphicsBuffer buffer) const {
  const Storage* s = Find(buffer);
  return s ? std::span<const Quaternion>(s->quaternions) : std::span<const Quaternion>();
}

std::span<const uint32_t> NullRenderBackend::UIntData(GraphicsBuffer buffer) const {
  const Storage* s = Find(buffer);
  return s ? std::span<const uint32_t>(s->uints) : std::span<const uint32_t>();
}

std::span<const float> NullRenderBackend::FloatData(GraphicsBuffer buffer) const {
  const Storage* s = Find(buffer);
  return s ? std::span<const float>(s->floats) : std::span<const float>();
}

NullRenderBackend::UploadStats NullRenderBackend::Uploads(GraphicsBuffer buffer) const {
  const Storage* s = Find(buffer);
  return s ? s->stats : UploadStats{};
}

void NullRenderBackend::OnCreateBuffer(GraphicsBuffer buffer, BufferFormat format, uint32_t count) {
  // Ids come from a counter in the base class, so this makes a fresh entry. The one vector chosen
  // below is sized in full here and not resized by uploads.
  Storage& s = m_storage[buffer.id];
  s.format = format;
  switch (format) {
    case BufferFormat::Vector3:
      s.vectors.assign(count, Vector3(0.0f));
      break;
    case BufferFormat::Quaternion:
      s.quaternions.assign(count, Quaternion(1, 0, 0, 0));
      break;
    case BufferFormat::UInt32:
      s.uints.assign(count, 0u);
      break;
    case BufferFormat::Float:
      s.floats.assign(count, 0.0f);
      break;
  }
}

void NullRenderBackend::OnSetData(GraphicsBuffer buffer, const void* data, uint32_t startElement,
                                  uint32_t count) {
  // The entry exists because the base class uploads only to buffers it still lists.
  Storage& s = m_storage.at(buffer.id);
  switch (s.format) {
    case BufferFormat::Vector3:
      CopyInto(s.vectors, data, startElement, count);
      break;
    case BufferFormat::Quaternion:
      CopyInto(s.quaternions, data, startElement, count);
      break;
    case BufferFormat::UInt32:
      CopyInto(s.uints, data, startElement, count);
      break;
    case BufferFormat::Float:
      CopyInto(s.floats, data, startElement, count);
      break;
  }
  ++s.stats.uploads;
  s.stats.lastStart = startElement;
  s.stats.lastCount = count;
}

void NullRenderBackend::OnReleaseBuffer(GraphicsBuffer buffer) {
  m_storage.erase(buffer.id);
}

void NullRenderBackend::OnBeginFrame() {
  // clear() keeps the vectors' capacity, so later frames can record without allocating again.
  m_instanced.clear();
  m_renderers.clear();
  m_camera = nullptr;
  m_frameOpen = true;
}

void NullRenderBackend::OnDrawMeshInstancedIndirect(const Mesh& mesh, int subMesh,
                                                    const Material& material,
                                                    const InstanceBuffers& buffers,
                                                    GraphicsBuffer args, const Bounds& bounds) {
  InstancedDraw draw;
  draw.mesh = &mesh;
  draw.subMesh = subMesh;
  draw.material = &material;
  draw.materialId = material.instanceId();
  draw.buffers = buffers;
  draw.argsBuffer = args;
  // The values are copied now, so rewriting the args buffer for a later draw leaves this record as
  // it was. The base class has already checked that this is a live UInt32 buffer of at least
  // kIndirectArgsCount elements.
  const std::vector<uint32_t>& a = m_storage.at(args.id).uints;
  draw.args = IndirectDrawArgs{a[0], a[1], a[2], a[3], a[4]};
  draw.bounds = bounds;
  m_instanced.push_back(draw);
}

void NullRenderBackend::OnBeginRenderers(const Camera* camera) {
  m_camera = camera;
}

void NullRenderBackend::OnDrawRenderer(const RendererDraw& draw) {
  m_renderers.push_back(draw);
}

void NullRenderBackend::OnEndFrame() {
  m_frameOpen = false;
}

}  // namespace engine
