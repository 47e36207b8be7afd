/*
 * Projects each playing particle system to the screen and draws it as a ring with sparks whose
 * size and fade depend only on the system's age. Nothing is stored between calls, so a burst ends
 * when its system leaves the playing list. Each burst's shapes follow a WorldUiDepth::Begin with
 * that burst's depth, and a single End closes the batch.
 */
#include "apps/window/BurstOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "render_gl/WorldUiDepth.h"

namespace apps {

int BurstOverlay::Draw(ImDrawList& list, const engine::Camera& camera, float pixelsToUi,
                       int screenHeight) {
  const engine::Transform* eye = camera.transform();
  if (!eye) return 0;
  const engine::Vector3 right = eye->right();
  // Taken from the camera's own axes, so the corners used for the depth lie in a plane facing the
  // viewer.
  const engine::Vector3 up = glm::cross(eye->forward(), right);
  auto toUi = [&](const engine::Vector3& world, ImVec2& out) {
    const engine::Vector3 s = camera.WorldToScreenPoint(world);
    out = ImVec2(s.x * pixelsToUi, (static_cast<float>(screenHeight) - s.y) * pixelsToUi);
    return s.z > 0.0f;
  };
  int drawn = 0;
  for (const engine::ParticleSystem* system : engine::ParticleSystem::PlayingSystems()) {
    const engine::Transform* t = system->transform();
    if (!t || system->duration() <= 0.0f) continue;
    const float age = std::clamp(system->time() / system->duration(), 0.0f, 1.0f);
    // The square root makes the ring grow fast at first and then slow down: at a quarter of the
    // duration the radius is already 0.3 + 1.7 * 0.5 = 1.15.
    const float radius = kStartRadius + (kEndRadius - kStartRadius) * std::sqrt(age);
    const engine::Vector3 at = t->position();
    ImVec2 centre, edge;
    // A point one radius to the camera's right gives the ring's size on screen. A burst is skipped
    // when either point lies behind the camera.
    if (!toUi(at, centre) || !toUi(at + right * radius, edge)) continue;
    const engine::Vector3 corners[4] = {at - right * radius, at + right * radius, at + up * radius,
                                        at - up * radius};
    const float depth = engine::WorldUiDepth::DepthOf(camera, corners);
    if (depth < 0.0f) continue;
    engine::WorldUiDepth::Begin(list, depth);
    const float pixels = std::hypot(edge.x - centre.x, edge.y - centre.y);
    const float fade = 1.0f - age;
    const ImU32 gold = IM_COL32(255, 214, 64, static_cast<int>(235.0f * fade));
    const ImU32 white = IM_COL32(255, 250, 220, static_cast<int>(255.0f * fade));
    list.AddCircle(centre, pixels, gold, 48, std::max(1.5f, 8.0f * fade * pixelsToUi));
    // Sparks fly out ahead of the ring and drift upwards as they fade.
    for (int i = 0; i < kSparks; ++i) {
      const float angle = 6.2831853f * (static_cast<float>(i) + 0.5f * age) / kSparks;
      // The reach cycles through 1.15, 1.325 and 1.5 ring radii, so neighbouring sparks do not
      // form a second circle.
      const float reach = pixels * (1.15f + 0.35f * static_cast<float>(i % 3) / 2.0f);
      const ImVec2 spark(centre.x + std::cos(angle) * reach,
                         centre.y + std::sin(angle) * reach * 0.6f - 30.0f * age * pixelsToUi);
      list.AddCircleFilled(spark, std::max(1.5f, 5.0f * fade * pixelsToUi), white, 8);
    }
    ++drawn;
  }
  if (drawn > 0) engine::WorldUiDepth::End(list);
  return drawn;
}

}  // namespace apps
