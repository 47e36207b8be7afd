#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ImFont;

namespace engine {

class GlUiRenderer;

struct GlWindowOptions {
  std::string title = "Stackworks";
  // Size in screen coordinates; 0 x 0: the 1080 x 2400 portrait reference scaled to fit the
  // desktop.
  int width = 0;
  int height = 0;
  bool vsync = true;
  bool hidden = false;  // tests draw into a window nobody sees
  // TrueType fonts tried in order for the UI text; the first that loads is used.
  std::vector<std::filesystem::path> fonts;
};

// An SDL2 window with an OpenGL 4.3 core context (GLEW loaded), resizable and high-DPI aware,
// and a Dear ImGui context drawing into it. One window per process.
class GlWindow {
 public:
  // Throws std::runtime_error with SDL's reason when no window or context can be made.
  explicit GlWindow(GlWindowOptions options = {});
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // Whether a window with a GL 4.3 context can be made here (a display, a driver); the reason
  // when not. When one can, SDL's video stays initialised for the windows to come.
  static std::optional<std::string> CannotOpen();

  // Pumps SDL events: each goes to ImGui and then to `handler`.
  void PollEvents(const std::function<void(const SDL_Event&)>& handler);
  // Drawable size in pixels (differs from the window size on high-DPI screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // Starts / ends the ImGui frame of a rendered frame (EndUi draws its lists).
  void BeginUi();
  void EndUi();
  void Swap();
  void ToggleFullScreen();
  bool fullScreen() const { return m_fullScreen; }
  // The UI font (ImGui's default when none of the options loaded) and its base pixel size.
  ImFont* font() const { return m_font; }
  float fontPixels() const { return m_fontPixels; }
  // The back buffer as RGB rows, top row first.
  std::vector<uint8_t> ReadPixels() const;
  // Writes the back buffer as a PNG; false (logged) when the file cannot be written.
  bool SavePng(const std::filesystem::path& file) const;
  // Count of GL errors raised since the last call (drains the error queue).
  static int DrainGlErrors();
  SDL_Window* sdlWindow() const { return m_window; }

 private:
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  std::unique_ptr<GlUiRenderer> m_uiRenderer;
  ImFont* m_font = nullptr;
  float m_fontPixels = 18.0f;
  bool m_fullScreen = false;
};

}  // namespace engine
