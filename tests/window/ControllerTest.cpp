// The window's other inputs: a game controller's left stick drives the same joystick as the
// pad and the keys (a virtual controller attached to SDL, its axes set as a hand would), and
// F11 switches the window to full screen and back.
#include <SDL2/SDL.h>

#include "PlayWindow.h"
#include "engine/core/Screen.h"

namespace playtest {
namespace {

class ControllerTest : public PlayWindowTest {
 protected:
  void TearDown() override {
    if (m_joystick) SDL_JoystickClose(m_joystick);
    if (m_index >= 0) SDL_JoystickDetachVirtual(m_index);
    PlayWindowTest::TearDown();
  }

  // A virtual controller with the standard layout, plugged in: the window opens it when SDL
  // announces it.
  void PlugInController() {
    // The test's window is hidden, so it never has the focus SDL asks of stick movements.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    m_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(m_index, 0) << SDL_GetError();
    if (!SDL_IsGameController(m_index)) {
      // Without SDL's own mapping for it: the standard one, by the device's id.
      char guid[64];
      SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(m_index), guid, sizeof guid);
      const std::string mapping = std::string(guid) +
                                  ",Virtual pad,leftx:a0,lefty:a1,rightx:a2,righty:a3,"
                                  "lefttrigger:a4,righttrigger:a5,a:b0,b:b1,";
      ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    }
    ASSERT_TRUE(SDL_IsGameController(m_index));
    m_joystick = SDL_JoystickOpen(m_index);
    ASSERT_NE(m_joystick, nullptr) << SDL_GetError();
    RunFrames(3);
  }

  void SetStick(Sint16 x, Sint16 y) {
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTY, y);
  }

  int m_index = -1;
  SDL_Joystick* m_joystick = nullptr;
};

// Each push of the stick walks the player its way on the ground (the stick's up is the
// screen's up, the world's +z); a touch inside the dead zone does not; letting go stops.
TEST_F(ControllerTest, TheLeftStickWalksThePlayerItsWayAndTheDeadZoneDoesNot) {
  Start(true);
  ASSERT_NO_FATAL_FAILURE(PlugInController());
  struct Case {
    const char* name;
    Sint16 x, y;     // SDL's axes: y grows downwards
    Vector2 ground;  // expected walk on (x, z); zero: none
  };
  const float d = 0.7071f;
  const Case cases[] = {
      {"right", 32767, 0, {1.0f, 0.0f}},
      {"up", 0, -32767, {0.0f, 1.0f}},
      {"down left", -23170, 23170, {-d, -d}},
      {"left, half way", -16000, 0, {-1.0f, 0.0f}},
      {"inside the dead zone", 5000, -3000, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 start = PlayerPosition();
    SetStick(c.x, c.y);
    RunFrames(40);
    SetStick(0, 0);
    RunFrames(10);
    const Vector3 there = PlayerPosition();
    const Vector2 walked(there.x - start.x, there.z - start.z);
    if (c.ground == Vector2(0.0f)) {
      EXPECT_LT(glm::length(walked), 0.05f) << "walked on a touch";
    } else {
      ASSERT_GT(glm::length(walked), 0.5f) << "the stick did not walk the player";
      EXPECT_GT(glm::dot(glm::normalize(walked), c.ground), 0.9f)
          << "walked towards (" << walked.x << ", " << walked.y << ")";
    }
    RunFrames(20);
    EXPECT_LT(glm::length(PlayerPosition() - there), 0.05f) << "the player kept walking";
  }
}

// F11 switches full screen on, and off again; the game's screen follows.
TEST_F(ControllerTest, F11SwitchesFullScreenOnAndOff) {
  Start(true);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    TapKey(SDL_SCANCODE_F11);
    RunFrames(5);
    const Uint32 flags = SDL_GetWindowFlags(game->window().sdlWindow());
    EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP, on);
    EXPECT_EQ(game->window().fullScreen(), on);
    EXPECT_EQ(engine::Screen::fullScreen(), on);
  }
}

}  // namespace
}  // namespace playtest
