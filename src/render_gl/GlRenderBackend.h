#pragma once

#include <GL/glew.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "render_gl/GlProgram.h"

namespace engine {

// The OpenGL 4.3 core backend. Needs a current context with GLEW initialised (GlWindow makes
// one) for its whole life.
//
// Instance buffers are shader storage buffers, read by the item shader through the blocks
// "positionBuffer", "rotationBuffer" and "scaleBuffer"; an argument buffer is the indirect
// draw buffer of glDrawElementsIndirect, so the instance count a draw uses is the one in GPU
// memory. Instanced draws are issued after the scene renderers of the frame, with the camera
// the scene was drawn with, and see-through materials (alpha below 1) last of all, blended.
// Meshes are uploaded on first use and again when their version
// changes.
class GlRenderBackend final : public RenderBackend {
 public:
  struct FrameStats {
    int sceneDraws = 0;
    int instancedDraws = 0;
    int drawCalls() const { return sceneDraws + instancedDraws; }
  };

  GlRenderBackend();
  ~GlRenderBackend() override;

  // Counts of the last finished frame.
  const FrameStats& lastFrameStats() const { return m_lastStats; }
  // The five arguments as the GPU holds them (read back; tests and the debug panel).
  IndirectDrawArgs ReadArgs(GraphicsBuffer args) const;
  // Argument buffers of the instanced draws of the last finished frame, in draw order.
  const std::vector<GraphicsBuffer>& lastInstancedArgs() const { return m_lastInstancedArgs; }
  // Where frames go: the drawable size in pixels (the window sets it when it changes).
  void SetViewport(int width, int height);
  // Draws the scene and the last frame's items as `camera` sees them into a texture of
  // width x height pixels (kept and reused; the map form's minimap) and returns the texture,
  // 0 when it cannot. The frame's counts and the window's framebuffer are left as they were.
  GLuint RenderToTexture(const Camera& camera, int width, int height);
  // Colour the frame is cleared to.
  Color clearColor{0.58f, 0.68f, 0.74f, 1.0f};
  // A small offset of the whole view in pixels (the screen shake of a vibration).
  Vector2 viewOffset{0.0f, 0.0f};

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
  void OnDrawRenderer(const RendererDraw& draw) override;
  void OnEndFrame() override;

 private:
  struct GpuBuffer {
    GLuint id = 0;
    size_t elementSize = 0;
  };
  struct GpuMesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    uint32_t version = 0;
  };
  struct PendingInstanced {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    InstanceBuffers buffers;
    GraphicsBuffer args;
  };

  const GpuMesh* Upload(const Mesh& mesh);
  GLuint BufferId(GraphicsBuffer buffer) const;
  void SetMaterial(GLuint program, const Material& material);
  void SetCamera(GLuint program);
  void DrawInstanced(const PendingInstanced& draw);
  void DrawTransparent();

  std::unique_ptr<GlProgram> m_sceneProgram;
  std::unique_ptr<GlProgram> m_itemProgram;
  GLint m_positionBinding = -1;
  GLint m_rotationBinding = -1;
  GLint m_scaleBinding = -1;
  std::unordered_map<uint32_t, GpuBuffer> m_buffers;
  std::unordered_map<int, GpuMesh> m_meshes;
  std::vector<PendingInstanced> m_pending;
  std::vector<PendingInstanced> m_lastPending;
  GLuint m_targetFramebuffer = 0;
  GLuint m_targetColor = 0;
  GLuint m_targetDepth = 0;
  int m_targetWidth = 0;
  int m_targetHeight = 0;
  std::vector<RendererDraw> m_transparent;
  bool m_drawingTransparent = false;
  std::vector<GraphicsBuffer> m_lastInstancedArgs;
  Matrix4 m_view{1.0f};
  Matrix4 m_projection{1.0f};
  Vector3 m_cameraPosition{0.0f};
  bool m_hasCamera = false;
  int m_width = 1;
  int m_height = 1;
  FrameStats m_stats;
  FrameStats m_lastStats;
};

}  // namespace engine
