#pragma once

struct ImDrawList;

namespace engine {
class Camera;
}  // namespace engine

namespace apps {

// What the window shows of the playing particle systems (the engine only times them): the
// unlock burst, a golden ring that widens and fades over the system's duration with sparks
// flying out of it, at the system's place in the world and hidden where the scene stands in
// front of it (WorldUiDepth).
class BurstOverlay {
 public:
  // World radius of the ring at the start and at the end of the system's duration.
  static constexpr float kStartRadius = 0.3f;
  static constexpr float kEndRadius = 2.0f;
  static constexpr int kSparks = 12;

  // Draws every playing system seen by `camera` into `list`; draw-list units are pixels times
  // `pixelsToUi`, from the upper left of a screen `screenHeight` pixels high. Returns the count
  // drawn.
  static int Draw(ImDrawList& list, const engine::Camera& camera, float pixelsToUi,
                  int screenHeight);
};

}  // namespace apps
