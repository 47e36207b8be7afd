/*
 * Draws a batch of soft ground discs. The constructor sets up the program and the vertex layout
 * once; Draw rebuilds the quads on the CPU, uploads them and issues one blended draw, then puts
 * back the depth and blend state it changed.
 */
#include "render_gl/GlBlobShadows.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "render_gl/GlProgram.h"

namespace engine {
namespace {

// Positions arrive in world space, so there is no model matrix.
constexpr const char* kVertex = R"(#version 430 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aDisc;
uniform mat4 uViewProjection;
out vec2 vDisc;
void main() {
  vDisc = aDisc;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The quad's corners lie outside the unit disc and are discarded. Alpha is full up to 0.35 of the
// radius; at 0.675, halfway to the rim, strength 0.35 gives 0.175.
constexpr const char* kFragment = R"(#version 430 core
in vec2 vDisc;
uniform float uStrength;
out vec4 fragColor;
void main() {
  float d = length(vDisc);
  if (d > 1.0) discard;
  fragColor = vec4(0.0, 0.0, 0.0, uStrength * (1.0 - smoothstep(0.35, 1.0, d)));
}
)";

// Three for the position and two for the disc; the attribute strides and offsets depend on it.
constexpr int kFloatsPerVertex = 5;

}  // namespace

GlBlobShadows::GlBlobShadows()
    : m_program(std::make_unique<GlProgram>(kVertex, kFragment, "blob shadows")) {
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vertices);
  // The vertex array records the layout and its buffer, so Draw can refill that buffer without
  // describing it again.
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindVertexArray(0);
}

GlBlobShadows::~GlBlobShadows() {
  glDeleteBuffers(1, &m_vertices);
  glDeleteVertexArrays(1, &m_vao);
}

int GlBlobShadows::Draw(const Camera& camera, const std::vector<Caster>& casters) {
  if (casters.empty()) return 0;
  m_data.clear();
  // Two triangles per caster, flat on the ground, with the disc's coordinates for the fade.
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  // A caster at x 2, z 3 with radius 0.5 covers x 1.5 to 2.5 and z 2.5 to 3.5 at height kLift; its
  // own y is not used.
  for (const Caster& c : casters) {
    for (const auto& k : kCorners)
      m_data.insert(m_data.end(), {c.position.x + k[0] * c.radius, kLift,
                                   c.position.z + k[1] * c.radius, k[0], k[1]});
  }
  glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_data.size() * sizeof(float)),
               m_data.data(), GL_STREAM_DRAW);
  const Matrix4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  glUseProgram(m_program->id());
  glUniformMatrix4fv(m_program->Uniform("uViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(viewProjection));
  glUniform1f(m_program->Uniform("uStrength"), kStrength);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // With depth writes off, overlapping shadows blend instead of hiding one another.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(m_vao);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(casters.size() * 6));
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glUseProgram(0);
  return static_cast<int>(casters.size());
}

}  // namespace engine
