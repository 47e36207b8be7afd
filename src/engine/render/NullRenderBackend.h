#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

// The headless backend: keeps what was last uploaded to every buffer and records the draw calls
// of the current frame (cleared by BeginFrame), so that runs and tests can read what would have
// been drawn. Buffer storage is made at creation; uploads and records reuse their memory.
// Recording the scene renderers' draws walks every renderer each frame; a run that reads none
// (the application's own headless backend) turns it off and the walk is skipped.
class NullRenderBackend final : public RenderBackend {
 public:
  // One recorded instanced draw, with the arguments its args buffer held at the call.
  struct InstancedDraw {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    int materialId = 0;
    InstanceBuffers buffers;
    GraphicsBuffer argsBuffer;
    IndirectDrawArgs args;
    Bounds bounds;
  };
  // Where the last upload to a buffer went, and how many uploads it had.
  struct UploadStats {
    uint32_t uploads = 0;
    uint32_t lastStart = 0;
    uint32_t lastCount = 0;
  };

  NullRenderBackend();

  // The buffer's whole storage (empty for a buffer of another format or no live buffer).
  std::span<const Vector3> Vector3Data(GraphicsBuffer buffer) const;
  std::span<const Quaternion> QuaternionData(GraphicsBuffer buffer) const;
  std::span<const uint32_t> UIntData(GraphicsBuffer buffer) const;
  std::span<const float> FloatData(GraphicsBuffer buffer) const;
  UploadStats Uploads(GraphicsBuffer buffer) const;

  const std::vector<InstancedDraw>& instancedDraws() const { return m_instanced; }
  // Empty while renderer draws are not recorded.
  const std::vector<RendererDraw>& rendererDraws() const { return m_renderers; }
  // On by default; takes effect from the next DrawRenderers.
  void SetRecordRendererDraws(bool record) { m_recordRenderers = record; }
  bool recordsRendererDraws() const { return m_recordRenderers; }
  const Camera* lastCamera() const { return m_camera; }
  bool frameOpen() const { return m_frameOpen; }

 protected:
  void OnCreateBuffer(GraphicsBuffer buffer, BufferFormat format, uint32_t count) override;
  void OnSetData(GraphicsBuffer buffer, const void* data, uint32_t startElement,
                 uint32_t count) override;
  void OnReleaseBuffer(GraphicsBuffer buffer) override;
  void OnBeginFrame() override;
  void OnDrawMeshInstancedIndirect(const Mesh& mesh, int subMesh, const Material& material,
                                   const InstanceBuffers& buffers, GraphicsBuffer args,
                                   const Bounds& bounds) override;
  void OnBeginRenderers(const Camera* camera) override;
  bool WantsRendererDraws() const override { return m_recordRenderers; }
  void OnDrawRenderer(const RendererDraw& draw) override;
  void OnEndFrame() override;

 private:
  struct Storage {
    BufferFormat format = BufferFormat::UInt32;
    std::vector<Vector3> vectors;
    std::vector<Quaternion> quaternions;
    std::vector<uint32_t> uints;
    std::vector<float> floats;
    UploadStats stats;
  };

  const Storage* Find(GraphicsBuffer buffer) const;

  std::unordered_map<uint32_t, Storage> m_storage;
  std::vector<InstancedDraw> m_instanced;
  std::vector<RendererDraw> m_renderers;
  const Camera* m_camera = nullptr;
  bool m_frameOpen = false;
  bool m_recordRenderers = true;
};

}  // namespace engine
