#pragma once

#include <GL/glew.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Frustum.h"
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
// Meshes are uploaded on first use and again when their version changes.
//
// Scene renderers whose world box lies outside the camera's view are not drawn (counted as
// culled); the opaque ones that are drawn go sorted by mesh and material, so that the program,
// vertex array and material uniforms are only set when they change. Uniform locations are
// looked up once: the frame asks the driver nothing back.
class GlRenderBackend final : public RenderBackend {
 public:
  struct FrameStats {
    int sceneDraws = 0;      // scene renderer draws issued
    int sceneCulled = 0;     // scene renderer draws left out, outside the camera's view
    int instancedDraws = 0;  // one per item renderer drawn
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
  // Whether scene renderers outside the camera's view are left out (off: every one is drawn).
  bool cullOutsideView = true;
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
  // Where the lit shaders' uniforms are, looked up when the program is made.
  struct LitProgram {
    std::unique_ptr<GlProgram> program;
    GLint viewProjection = -1;
    GLint model = -1;
    GLint color = -1;
    GLint emission = -1;
    // What this program was last given in the current pass (uniforms are per program).
    bool cameraSet = false;
    const Material* material = nullptr;
  };
  struct OpaqueDraw {
    RendererDraw draw;
    int order = 0;  // in the scene's order of the pass
  };
  struct PendingInstanced {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    InstanceBuffers buffers;
    GraphicsBuffer args;
  };

  static LitProgram MakeLitProgram(const char* vertex, const char* name);
  const GpuMesh* Upload(const Mesh& mesh);
  GLuint BufferId(GraphicsBuffer buffer) const;
  // Forgets what was bound: another drawer (the UI) may have changed it since.
  void ForgetBindings();
  void Use(LitProgram& program);
  void BindVertexArray(GLuint vao);
  void SetMaterial(LitProgram& program, const Material& material);
  void DrawScene(const RendererDraw& draw);
  void DrawOpaque();
  void DrawInstanced(const PendingInstanced& draw);
  void DrawTransparent();
  // Leaves no program, vertex array or indirect buffer bound for whoever draws next.
  void FinishPass();

  LitProgram m_scene;
  LitProgram m_item;
  GLuint m_boundProgram = 0;
  GLuint m_boundVao = 0;
  Matrix4 m_viewProjection{1.0f};
  Frustum m_frustum;
  std::vector<OpaqueDraw> m_opaque;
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
