#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The screen the game draws to: its resolution in pixels and whether it fills the display.
// Process-wide, main thread only, like Time and Paths.
//
// A headless run has no display: it starts at kHeadlessWidth x kHeadlessHeight, a portrait
// phone, which a command line may change with SetResolution before the game starts. A window
// backend sets its own size when it opens and reads the size back after the game changes it.
class Screen {
 public:
  static constexpr int kHeadlessWidth = 1080;
  static constexpr int kHeadlessHeight = 2400;

  struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
  };

  static int width();
  static int height();
  static bool fullScreen();

  // Refused (false, logged, nothing changed) unless both sides are above 0.
  static bool SetResolution(int width, int height, bool fullscreen);

  // "1080x2400" (an "x" or "X" between two positive whole numbers); none for other text.
  static std::optional<Size> ParseSize(std::string_view text);

  // Back to the headless default (tests).
  static void Reset();
};

}  // namespace engine
