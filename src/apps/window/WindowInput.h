#pragma once

#include <SDL2/SDL.h>

#include "engine/core/Math.h"

namespace apps {

// Turns window events into the game's inputs: the mouse (and touch, which SDL hands over as a
// mouse) goes to the UI's pointer routing, so the joystick is a drag on its area as on a phone;
// WASD, the arrow keys and a game controller's left stick drive the same joystick; Escape opens
// the settings, F11 switches full screen, F1 shows the debug panel, closing the window quits.
//
// Key state is kept from the events themselves, so that synthetic events (tests) count as real
// key presses.
class WindowInput {
 public:
  enum class Action { None, Quit, ToggleFullScreen, ToggleGm, OpenSettings };

  static constexpr float kStickDeadZone = 0.25f;

  ~WindowInput();

  // Window size (event coordinates) and drawable size (pixels), for every event after.
  void SetScreen(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // `pointerTaken`: another layer (the debug panel, an ad overlay) has the mouse.
  Action Handle(const SDL_Event& e, bool pointerTaken);
  // The direction of the keys, else the controller's left stick; zero when neither.
  engine::Vector2 StickDirection() const;
  // Sends this frame's stick direction to the joystick; letting go stops the character once.
  void ApplyStick();
  // Window event coordinates to the UI's screen pixels (origin lower left).
  engine::Vector2 ToScreen(int x, int y) const;

 private:
  void SetKey(SDL_Scancode key, bool down);
  void OpenController(int index);

  bool m_up = false, m_down = false, m_left = false, m_right = false;
  bool m_driving = false;
  SDL_GameController* m_controller = nullptr;
  float m_scaleX = 1.0f, m_scaleY = 1.0f;
  int m_drawableHeight = 1;
};

}  // namespace apps
