#pragma once

#include <GL/glew.h>

#include <memory>

#include "render_gl/GlProgram.h"

struct ImDrawData;

namespace engine {

// Draws Dear ImGui's draw data with OpenGL 4.3: the font atlas as a texture, every draw list's
// vertices and indices in one pair of buffers kept from frame to frame (grown, never made anew
// for a frame that fits), a scissored draw per command.
//
// It sets the state it needs and leaves blending, scissoring and face culling off, the depth
// test on, and no program, vertex array or texture bound, the state the scene's backend
// expects: it asks the driver for nothing, so a frame never waits on a driver that works on
// a thread of its own. Needs the ImGui context and a current GL context for its whole life.
class GlUiRenderer {
 public:
  GlUiRenderer();
  ~GlUiRenderer();
  GlUiRenderer(const GlUiRenderer&) = delete;
  GlUiRenderer& operator=(const GlUiRenderer&) = delete;

  // Draws into the bound framebuffer of `width` x `height` pixels.
  void Render(const ImDrawData& data, int width, int height);

 private:
  void Upload(const ImDrawData& data);
  void SetState(const ImDrawData& data, int width, int height);

  std::unique_ptr<GlProgram> m_program;
  GLint m_projection = -1;
  GLint m_texture = -1;
  GLuint m_vao = 0;
  GLuint m_vertices = 0;
  GLuint m_indices = 0;
  GLuint m_font = 0;
  size_t m_vertexCapacity = 0;  // bytes
  size_t m_indexCapacity = 0;   // bytes
};

}  // namespace engine
