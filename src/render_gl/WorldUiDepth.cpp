#include "render_gl/WorldUiDepth.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/render/Camera.h"

namespace engine {
namespace {

// The depth travels in the callback's pointer itself, so nothing has to outlive the frame.
void* Pack(float depth) {
  uint32_t bits = 0;
  std::memcpy(&bits, &depth, sizeof bits);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
}

float Unpack(const void* data) {
  const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  float depth = 0.0f;
  std::memcpy(&depth, &bits, sizeof depth);
  return depth;
}

void TestAtDepth(const ImDrawList*, const ImDrawCmd* cmd) {
  const double depth = Unpack(cmd->UserCallbackData);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  // Every fragment of the element gets this one depth.
  glDepthRange(depth, depth);
}

void StopTesting(const ImDrawList*, const ImDrawCmd*) {
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace

float WorldUiDepth::DepthOf(const Camera& camera, const Vector3 corners[4]) {
  const Matrix4 view = camera.worldToCameraMatrix();
  const Matrix4 projection = camera.projectionMatrix();
  // Camera space looks down -z: the nearest corner has the largest z.
  float nearestZ = -1e30f;
  for (int i = 0; i < 4; ++i) nearestZ = std::max(nearestZ, (view * Vector4(corners[i], 1.0f)).z);
  if (nearestZ >= 0.0f) return -1.0f;
  const float pulled = std::min(nearestZ + kPullTowardsCamera, -camera.nearClipPlane());
  const Vector4 clip = projection * Vector4(0.0f, 0.0f, pulled, 1.0f);
  if (clip.w <= 0.0f) return -1.0f;
  return std::clamp(0.5f * (clip.z / clip.w) + 0.5f, 0.0f, 1.0f);
}

void WorldUiDepth::Begin(ImDrawList& list, float depth) {
  list.AddCallback(&TestAtDepth, Pack(depth));
}

void WorldUiDepth::End(ImDrawList& list) {
  list.AddCallback(&StopTesting, nullptr);
}

}  // namespace engine
