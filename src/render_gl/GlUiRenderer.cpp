/*
 * Turns ImGui's draw data into blended, scissored OpenGL draws. The constructor builds the
 * program, vertex layout and font texture once; after that each Render sets the state, streams the
 * draw lists into the shared buffers and walks their commands. Upload writes to whatever buffers
 * are bound, so SetState has to run before it. Upload and Render go through the lists in the same
 * order, which is how running offsets alone find each list's data.
 */
#include "render_gl/GlUiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace engine {
namespace {

// The attribute locations match the ones the constructor enables. The y flip is in uProjection, so
// positions arrive in ImGui's own units.
constexpr const char* kVertex = R"(#version 430 core
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in vec4 inColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = inUv;
  vColor = inColor;
  gl_Position = uProjection * vec4(inPosition, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 430 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
  outColor = vColor * texture(uTexture, vUv);
}
)";

// Room for twice what is asked, so a UI that grows a little does not make the buffer anew.
size_t Grown(size_t needed) {
  // Asked for 100,000 bytes this gives 200,000; asked for 10,000 it gives the floor of 65,536.
  return std::max<size_t>(needed * 2, 64 * 1024);
}

}  // namespace

// The uniform locations are looked up through m_program, so it must stay declared before them in
// the class.
GlUiRenderer::GlUiRenderer()
    : m_program(std::make_unique<GlProgram>(kVertex, kFragment, "ui")),
      m_projection(m_program->Uniform("uProjection")),
      m_texture(m_program->Uniform("uTexture")) {
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "stackworks_gl";
  // Commands may start past vertex 65535 of their list: drawn with a base vertex.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vertices);
  glGenBuffers(1, &m_indices);
  // The vertex array records the index buffer binding and the attribute pointers, so it is bound
  // before either is set.
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices);
  constexpr GLsizei stride = sizeof(ImDrawVert);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Colours are four bytes, normalised so that 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  // Unbound with the index buffer still attached, so that later binds elsewhere cannot change what
  // the vertex array recorded.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Fonts have to be in the atlas by now, as the texture is made only here; GlWindow adds them
  // first. The atlas keeps ownership of the pixels.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  glGenTextures(1, &m_font);
  glBindTexture(GL_TEXTURE_2D, m_font);
  // Only level 0 is uploaded, and the default minifying filter would need mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The texture's name travels as the atlas id; Render casts a command's TextureId back the same
  // way.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(m_font)));
}

// The ImGui context must still exist here, so GlWindow destroys this object first.
GlUiRenderer::~GlUiRenderer() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->SetTexID(nullptr);
  io.BackendRendererName = nullptr;
  glDeleteTextures(1, &m_font);
  glDeleteBuffers(1, &m_vertices);
  glDeleteBuffers(1, &m_indices);
  glDeleteVertexArrays(1, &m_vao);
}

void GlUiRenderer::Upload(const ImDrawData& data) {
  const size_t vertexBytes = static_cast<size_t>(data.TotalVtxCount) * sizeof(ImDrawVert);
  const size_t indexBytes = static_cast<size_t>(data.TotalIdxCount) * sizeof(ImDrawIdx);
  // Capacity starts at 0, so the first frame with vertices allocates. Passing null reserves
  // storage without filling it.
  if (vertexBytes > m_vertexCapacity) {
    m_vertexCapacity = Grown(vertexBytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertexCapacity), nullptr,
                 GL_STREAM_DRAW);
  }
  if (indexBytes > m_indexCapacity) {
    m_indexCapacity = Grown(indexBytes);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indexCapacity), nullptr,
                 GL_STREAM_DRAW);
  }
  // Straight from ImGui's own arrays into the buffers, list after list.
  size_t vertexAt = 0, indexAt = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    const size_t vb = static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert);
    const size_t ib = static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx);
    if (vb > 0)
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertexAt), static_cast<GLsizeiptr>(vb),
                      list.VtxBuffer.Data);
    if (ib > 0)
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(indexAt),
                      static_cast<GLsizeiptr>(ib), list.IdxBuffer.Data);
    vertexAt += vb;
    indexAt += ib;
  }
}

void GlUiRenderer::SetState(const ImDrawData& data, int width, int height) {
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1.0 gives 0.5
  // + 0.5 * 1.0 = 1.0.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  // Draw-list units to clip space: x right, y down from the display's upper left corner.
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // Column by column, as OpenGL reads it. For an 800 x 600 display at the origin, x 0 maps to -1
  // and 800 to 1, y 0 to 1 and 600 to -1.
  const float projection[16] = {
      2.0f / (r - l), 0.0f, 0.0f, 0.0f,  0.0f, 2.0f / (t - b),    0.0f,
      0.0f,           0.0f, 0.0f, -1.0f, 0.0f, (r + l) / (l - r), (t + b) / (b - t),
      0.0f,           1.0f};
  glUseProgram(m_program->id());
  glUniform1i(m_texture, 0);
  glUniformMatrix4fv(m_projection, 1, GL_FALSE, projection);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m_vao);
  // The vertex array does not hold this binding, and Upload writes through it.
  glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
}

void GlUiRenderer::Render(const ImDrawData& data, int width, int height) {
  // Returns before touching any state; this also keeps the divisions by the display size from
  // dividing by zero.
  if (width <= 0 || height <= 0 || data.DisplaySize.x <= 0.0f || data.DisplaySize.y <= 0.0f) return;
  if (data.TotalVtxCount > 0) {
    SetState(data, width, height);
    Upload(data);
    const ImVec2 origin = data.DisplayPos;
    const ImVec2 scale(static_cast<float>(width) / data.DisplaySize.x,
                       static_cast<float>(height) / data.DisplaySize.y);
    constexpr GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    GLuint boundTexture = 0;
    size_t vertexStart = 0, indexStart = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
      const ImDrawList& list = *data.CmdLists[n];
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback) {
          // A marker value rather than a function, so it is compared and not called. Clearing
          // boundTexture makes the next textured command bind again.
          if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
            SetState(data, width, height);
            boundTexture = 0;
          } else {
            cmd.UserCallback(&list, &cmd);
          }
          continue;
        }
        // The clip rectangle in framebuffer pixels, origin lower left.
        const float x0 = (cmd.ClipRect.x - origin.x) * scale.x;
        const float y0 = (cmd.ClipRect.y - origin.y) * scale.y;
        const float x1 = (cmd.ClipRect.z - origin.x) * scale.x;
        const float y1 = (cmd.ClipRect.w - origin.y) * scale.y;
        // glScissor rejects negative sizes, so empty or inverted rectangles are dropped first.
        if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
        // OpenGL counts y from the bottom: with height 600, a clip from y 100 to 150 starts at 450
        // and is 50 high.
        glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(height) - y1),
                  static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
        const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId));
        if (texture != boundTexture) {
          glBindTexture(GL_TEXTURE_2D, texture);
          boundTexture = texture;
        }
        // Indices count from their own list's vertices, so the base vertex shifts them: after a
        // list of 1,000 vertices, index 5 reads vertex 1,005 when VtxOffset is 0.
        glDrawElementsBaseVertex(
            GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
            reinterpret_cast<const void*>((indexStart + cmd.IdxOffset) * sizeof(ImDrawIdx)),
            static_cast<GLint>(vertexStart + cmd.VtxOffset));
      }
      // Advanced by whole lists, skipped commands included, to match how Upload packed them.
      vertexStart += static_cast<size_t>(list.VtxBuffer.Size);
      indexStart += static_cast<size_t>(list.IdxBuffer.Size);
    }
  }
  // Runs even when there was nothing to draw, so the caller gets the same state either way.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace engine
