#pragma once

namespace engine {
class DesktopHost;
}  // namespace engine

namespace apps {

// What the desktop host shows of its simulated ads: a full-screen ad with a countdown and a
// close button that works once the countdown is over (the host then answers the game), and the
// banner strip along the bottom while a banner is up.
class AdOverlay {
 public:
  // Draws over everything; true while an ad covers the screen (it takes the pointer then).
  static bool Draw(engine::DesktopHost& host, float width, float height);
  // The close button of the full-screen ad, in draw-list units: top right.
  static void CloseButtonRect(float width, float height, float& x, float& y, float& size);
};

}  // namespace apps
