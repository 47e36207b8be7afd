#pragma once

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class GlProgram;

// Soft round shadows on the ground under characters: one dark disc per caster, fading to
// nothing at its rim, drawn after the scene with the scene's depth buffer (tested, not
// written), so the caster's own body and anything else in front cover it. Needs the window's
// GL context; one draw call for all of them.
class GlBlobShadows {
 public:
  struct Caster {
    Vector3 position;  // on the ground below it the shadow lies
    float radius = 0.5f;
  };
  // Just above the floor, so the floor does not hide it.
  static constexpr float kLift = 0.02f;
  // Darkness at the middle (0 none, 1 black).
  static constexpr float kStrength = 0.35f;

  GlBlobShadows();
  ~GlBlobShadows();
  GlBlobShadows(const GlBlobShadows&) = delete;
  GlBlobShadows& operator=(const GlBlobShadows&) = delete;

  // Draws the casters' shadows as `camera` sees them into the bound framebuffer. Returns the
  // count drawn.
  int Draw(const Camera& camera, const std::vector<Caster>& casters);

 private:
  std::unique_ptr<GlProgram> m_program;
  GLuint m_vao = 0;
  GLuint m_vertices = 0;
  std::vector<float> m_data;
};

}  // namespace engine
