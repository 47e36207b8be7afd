#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class MeshRenderer;
class Scene;

// One draw of a scene renderer: a sub-mesh with the material of its slot.
struct RendererDraw {
  const MeshRenderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  Matrix4 localToWorld{1.0f};
};

// Where drawing goes: GPU buffers for instanced drawing, indirect instanced draws, and the
// scene's mesh renderers. The null backend records everything for headless runs and tests; the
// OpenGL backend draws.
//
// A frame: BeginFrame (at the start of the application frame, before any draw call), any number
// of DrawMeshInstancedIndirect (the late-update step), DrawRenderers and EndFrame (the render
// step).
//
// Every call is checked here, once for all backends: an unknown or released buffer, a buffer of
// the wrong format, an upload that does not fit, a sub-mesh the mesh lacks are refused (false,
// logged) and reach no backend. Uploads copy into storage made when the buffer was created, so
// the steady state allocates nothing.
//
// The latest backend created is Instance() (cleared when it is destroyed).
class RenderBackend {
 public:
  RenderBackend();
  virtual ~RenderBackend();
  RenderBackend(const RenderBackend&) = delete;
  RenderBackend& operator=(const RenderBackend&) = delete;

  static RenderBackend* Instance() { return s_instance; }

  // A buffer of `count` elements (count above 0); a null handle when refused.
  GraphicsBuffer CreateBuffer(BufferFormat format, uint32_t count);
  // Copies data into elements [startElement, startElement + size).
  bool SetData(GraphicsBuffer buffer, std::span<const Vector3> data, uint32_t startElement = 0);
  bool SetData(GraphicsBuffer buffer, std::span<const Quaternion> data, uint32_t startElement = 0);
  bool SetData(GraphicsBuffer buffer, std::span<const uint32_t> data, uint32_t startElement = 0);
  bool SetData(GraphicsBuffer buffer, std::span<const float> data, uint32_t startElement = 0);
  // Harmless for null or already released handles.
  void ReleaseBuffer(GraphicsBuffer buffer);
  bool IsLive(GraphicsBuffer buffer) const { return Find(buffer) != nullptr; }
  // Element count and format of a live buffer (0 elements for others).
  uint32_t ElementCount(GraphicsBuffer buffer) const;
  BufferFormat FormatOf(GraphicsBuffer buffer) const;
  size_t liveBufferCount() const { return m_buffers.size(); }

  // The three instance buffers (positions Vector3, rotations Vector3 of angles in radians,
  // uniform scales Float).
  InstanceBuffers CreateInstanceBuffers(uint32_t capacity = kInstanceBufferCapacity);
  // Uploads the first n elements of each, n being the common length of the three spans.
  bool SetInstanceData(const InstanceBuffers& buffers, std::span<const Vector3> positions,
                       std::span<const Vector3> rotations, std::span<const float> scales);
  void ReleaseInstanceBuffers(InstanceBuffers& buffers);  // and nulls the handles
  // A UInt32 buffer of the five indirect arguments.
  GraphicsBuffer CreateArgsBuffer() {
    return CreateBuffer(BufferFormat::UInt32, kIndirectArgsCount);
  }
  bool SetArgs(GraphicsBuffer args, const IndirectDrawArgs& values);
  // Arguments drawing a sub-mesh of `mesh` for `instanceCount` instances.
  static IndirectDrawArgs ArgsFor(const Mesh& mesh, int subMesh, uint32_t instanceCount);

  void BeginFrame();
  // One instanced draw of a sub-mesh, its instance count and offsets read from `args` when the
  // GPU runs it; `bounds` (world space) is what culling sees.
  bool DrawMeshInstancedIndirect(const Mesh& mesh, int subMesh, const Material& material,
                                 const InstanceBuffers& buffers, GraphicsBuffer args,
                                 const Bounds& bounds);
  // Every active mesh renderer with a mesh, of `scene` (or of all scenes when null), seen by
  // `camera` (may be null headless). Slots without a material draw nothing. A backend that
  // keeps no renderer draws is told the camera and spared the walk.
  void DrawRenderers(const Camera* camera, const Scene* scene = nullptr);
  void EndFrame();

  int64_t frameCount() const { return m_frames; }

 protected:
  // Called with checked arguments only. Element data is `count` elements of the buffer's
  // format, tightly packed.
  virtual void OnCreateBuffer(GraphicsBuffer buffer, BufferFormat format, uint32_t count) = 0;
  virtual void OnSetData(GraphicsBuffer buffer, const void* data, uint32_t startElement,
                         uint32_t count) = 0;
  virtual void OnReleaseBuffer(GraphicsBuffer buffer) = 0;
  virtual void OnBeginFrame() = 0;
  virtual void OnDrawMeshInstancedIndirect(const Mesh& mesh, int subMesh, const Material& material,
                                           const InstanceBuffers& buffers, GraphicsBuffer args,
                                           const Bounds& bounds) = 0;
  virtual void OnBeginRenderers(const Camera* camera) = 0;
  // False: DrawRenderers ends after OnBeginRenderers, with no OnDrawRenderer calls.
  virtual bool WantsRendererDraws() const { return true; }
  virtual void OnDrawRenderer(const RendererDraw& draw) = 0;
  virtual void OnEndFrame() = 0;

  static size_t ElementSize(BufferFormat format);

 private:
  struct BufferInfo {
    BufferFormat format = BufferFormat::UInt32;
    uint32_t count = 0;
  };

  const BufferInfo* Find(GraphicsBuffer buffer) const;
  bool Upload(GraphicsBuffer buffer, BufferFormat format, const void* data, size_t count,
              uint32_t startElement);
  bool Check(GraphicsBuffer buffer, BufferFormat format, uint32_t minCount, const char* what) const;

  std::unordered_map<uint32_t, BufferInfo> m_buffers;
  uint32_t m_nextId = 1;
  int64_t m_frames = 0;

  static inline RenderBackend* s_instance = nullptr;
};

}  // namespace engine
