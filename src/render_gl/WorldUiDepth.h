#pragma once

#include "engine/core/Math.h"

struct ImDrawList;

namespace engine {

class Camera;

// World-space UI (unlock rings and their gold, tips, billboards) drawn through the UI's draw
// list but depth-tested against the 3D scene already in the depth buffer, so that a machine in
// front of a ring hides it. Each element is tested at one depth: that of its nearest corner,
// pulled a little further towards the camera, so that a ring lying on the floor is never hidden
// by the floor it lies on, nor a text by the station it stands over.
//
// The depth is set through draw-list callbacks (the UI vertices have no depth of their own):
// Begin sets it for the vertices added after it, End goes back to the UI's untested drawing.
class WorldUiDepth {
 public:
  // World units an element is pulled towards the camera beyond its nearest corner.
  static constexpr float kPullTowardsCamera = 0.15f;

  // The window depth (0 near, 1 far, as the scene's depth buffer holds it) an element with
  // these world corners is tested at; none (a negative value) when the camera cannot see it.
  static float DepthOf(const Camera& camera, const Vector3 corners[4]);
  // From here on the list's vertices are drawn at `depth`, hidden where the scene is nearer.
  static void Begin(ImDrawList& list, float depth);
  // Back to drawing on top of everything (the screen UI's way).
  static void End(ImDrawList& list);
};

}  // namespace engine
