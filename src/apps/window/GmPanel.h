#pragma once

namespace engine {
class GlRenderBackend;
}  // namespace engine

namespace apps {

// The debug panel (a Dear ImGui window, off until toggled): frame time, draw calls, gold, a
// gold gift, unlock every position, and the time scale.
class GmPanel {
 public:
  bool visible = false;

  // Draws the panel when visible; `frameSeconds` is the last frame's real time.
  void Draw(const engine::GlRenderBackend& backend, float frameSeconds);

  // Unlocks every position still locked, as its unlock point would (the record, then the map);
  // returns how many were unlocked. Nothing before the map is built.
  static int UnlockAll();

 private:
  float m_averageMs = 0.0f;
};

}  // namespace apps
