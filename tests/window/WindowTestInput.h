#pragma once

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "apps/window/WindowGame.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

// What the window tests share: frames of the real window game, input as SDL events (the way the
// desktop delivers it), and pixels of a frame read back.
namespace windowtest {

// Frames of `dt` until `done` holds (checked after each frame); false after `limit` frames.
inline bool RunFramesUntil(apps::WindowGame& game, float dt, const std::function<bool()>& done,
                           int limit) {
  for (int i = 0; i < limit; ++i) {
    game.Frame(dt);
    if (done()) return true;
  }
  return false;
}

// A left-button mouse event at a screen pixel (origin lower left), in the window's event
// coordinates (origin upper left; the drawable is the window's size in these tests).
inline void PushMouseEvent(Uint32 type, const engine::Vector2& screen, int drawableHeight) {
  SDL_Event e{};
  e.type = type;
  const int x = static_cast<int>(screen.x);
  const int y = drawableHeight - static_cast<int>(screen.y);
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
  }
  SDL_PushEvent(&e);
}

inline void PushKeyEvent(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = key;
  e.key.keysym.sym = SDL_GetKeyFromScancode(key);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// RGB at screen pixel (x, y), origin lower left, of a w x h frame read back as RGB rows from
// the top.
inline std::array<int, 3> PixelAt(const std::vector<uint8_t>& rgb, int w, int h, int x, int y) {
  const size_t at = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Pixels of a screen rectangle (clipped to the w x h frame) that differ between two frames.
inline int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w,
                           int h, const engine::Rect& r) {
  int count = 0;
  for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(h, static_cast<int>(r.max().y));
       ++y)
    for (int x = std::max(0, static_cast<int>(r.min.x));
         x < std::min(w, static_cast<int>(r.max().x)); ++x)
      if (PixelAt(a, w, h, x, y) != PixelAt(b, w, h, x, y)) ++count;
  return count;
}

}  // namespace windowtest
