/*
 * Turns SDL events into UI pointer calls, a held movement direction, and actions for the caller to
 * carry out. Handle only records keys and the controller; ApplyStick, called once per frame after
 * the events, reads the resulting direction and moves or stops the player. SetScreen must have run
 * with the current sizes before pointer events, or positions are scaled wrongly.
 */
#include "apps/window/WindowInput.h"

#include <cmath>
#include <vector>

#include "engine/app/Application.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/JoyStick.h"

namespace apps {
namespace {

// The main form's joystick, when a form with one is open.
game::JoyStick* OpenJoyStick() {
  engine::Application* app = engine::Application::Instance();
  engine::UIManager* ui = app ? app->Services().ui : nullptr;
  if (!ui) return nullptr;
  std::vector<engine::UIFormLogic*> forms;
  ui->GetAllLoadedUIForms(forms);
  // Forms that are loaded but inactive are skipped; the first active one with a joystick wins.
  for (engine::UIFormLogic* form : forms) {
    if (!form->gameObject()->activeInHierarchy()) continue;
    if (auto* stick = form->gameObject()->GetComponentInChildren<game::JoyStick>()) return stick;
  }
  return nullptr;
}

void Touch(engine::Vector2 dir) {
  game::JoyStick* stick = OpenJoyStick();
  // Going through the joystick keeps its input value in step with the movement. The play manager
  // is used directly when there is no joystick or its callback is not set.
  if (stick && stick->OnTouch) {
    stick->input = dir;
    stick->OnTouch(dir);
  } else if (game::GamePlayMgr* play = game::GamePlayMgr::Instance()) {
    play->RefreshPlayerMoveDir(dir);
  }
}

void StopTouch() {
  game::JoyStick* stick = OpenJoyStick();
  if (stick && stick->OnStopTouch) {
    stick->input = engine::Vector2(0.0f);
    stick->OnStopTouch();
  } else if (game::GamePlayMgr* play = game::GamePlayMgr::Instance()) {
    play->StopPlayerMove();
  }
}

}  // namespace

WindowInput::~WindowInput() {
  if (m_controller) SDL_GameControllerClose(m_controller);
}

void WindowInput::SetScreen(int windowWidth, int windowHeight, int drawableWidth,
                            int drawableHeight) {
  // A zero window size falls back to a scale of 1 instead of dividing by zero.
  m_scaleX = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
  m_scaleY = windowHeight > 0 ? static_cast<float>(drawableHeight) / windowHeight : 1.0f;
  m_drawableHeight = drawableHeight;
}

// SDL counts y from the top, the engine's screen from the bottom. With a scale of 2 and a drawable
// height of 1440, the point (100, 50) becomes (200, 1340).
engine::Vector2 WindowInput::ToScreen(int x, int y) const {
  return {static_cast<float>(x) * m_scaleX,
          static_cast<float>(m_drawableHeight) - static_cast<float>(y) * m_scaleY};
}

void WindowInput::OpenController(int index) {
  // The first controller stays in use; later ones are ignored until it is removed.
  if (m_controller || !SDL_IsGameController(index)) return;
  m_controller = SDL_GameControllerOpen(index);
}

// Two keys share each direction flag, so the latest event of either one decides it.
void WindowInput::SetKey(SDL_Scancode key, bool down) {
  switch (key) {
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_UP:
      m_up = down;
      break;
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_DOWN:
      m_down = down;
      break;
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_LEFT:
      m_left = down;
      break;
    case SDL_SCANCODE_D:
    case SDL_SCANCODE_RIGHT:
      m_right = down;
      break;
    default:
      break;
  }
}

WindowInput::Action WindowInput::Handle(const SDL_Event& e, bool pointerTaken) {
  switch (e.type) {
    case SDL_QUIT:
      return Action::Quit;
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_CLOSE ? Action::Quit : Action::None;
    case SDL_MOUSEBUTTONDOWN:
      // Only the press is held back when the pointer is taken. Moves and releases depend on a
      // press being under way, so a blocked press starts no drag.
      if (e.button.button == SDL_BUTTON_LEFT && !pointerTaken)
        engine::UIInput::PointerDown(ToScreen(e.button.x, e.button.y));
      return Action::None;
    case SDL_MOUSEMOTION:
      if (engine::UIInput::IsPointerDown())
        engine::UIInput::PointerMove(ToScreen(e.motion.x, e.motion.y));
      return Action::None;
    case SDL_MOUSEBUTTONUP:
      // Always ends a press, so that a drag never sticks when it ends over the panel.
      if (e.button.button == SDL_BUTTON_LEFT && engine::UIInput::IsPointerDown())
        engine::UIInput::PointerUp(ToScreen(e.button.x, e.button.y));
      return Action::None;
    case SDL_CONTROLLERDEVICEADDED:
      // SDL sends a device index when a controller is added but an instance id when it is removed,
      // hence the different comparison in the next case.
      OpenController(e.cdevice.which);
      return Action::None;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (m_controller &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller)) == e.cdevice.which) {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
      }
      return Action::None;
    case SDL_KEYUP:
      SetKey(e.key.keysym.scancode, false);
      return Action::None;
    case SDL_KEYDOWN:
      SetKey(e.key.keysym.scancode, true);
      // Repeats are dropped after the key state is set, so holding F11 or Escape triggers its
      // action just once.
      if (e.key.repeat) return Action::None;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE:
          return Action::OpenSettings;
        case SDL_SCANCODE_F11:
          return Action::ToggleFullScreen;
        case SDL_SCANCODE_F1:
        case SDL_SCANCODE_GRAVE:
          return Action::ToggleGm;
        default:
          return Action::None;
      }
    default:
      return Action::None;
  }
}

engine::Vector2 WindowInput::StickDirection() const {
  // Opposite keys cancel out. Right and up together give (1, 1), normalised to about (0.71, 0.71),
  // so a diagonal is no faster than a straight move. Any remaining key direction takes precedence
  // over the controller.
  engine::Vector2 keys(static_cast<float>(m_right) - static_cast<float>(m_left),
                       static_cast<float>(m_up) - static_cast<float>(m_down));
  if (keys != engine::Vector2(0.0f)) return glm::normalize(keys);
  if (!m_controller) return engine::Vector2(0.0f);
  const float x = SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
  // SDL's stick axis is negative when pushed up, while upwards is positive here.
  const float y = -SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
  const engine::Vector2 stick(x, y);
  const float length = glm::length(stick);
  if (length < kStickDeadZone) return engine::Vector2(0.0f);
  // A partly tilted stick keeps its length, which allows slower movement; only lengths above 1, as
  // in the corners, are cut back.
  return length > 1.0f ? stick / length : stick;
}

void WindowInput::ApplyStick() {
  const engine::Vector2 dir = StickDirection();
  if (dir != engine::Vector2(0.0f)) {
    Touch(dir);
    m_driving = true;
  } else if (m_driving) {
    StopTouch();
    m_driving = false;
  }
}

}  // namespace apps
