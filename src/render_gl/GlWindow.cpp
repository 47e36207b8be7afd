#include "render_gl/GlWindow.h"

#include <GL/glew.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <backends/imgui_impl_sdl.h>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "render_gl/GlUiRenderer.h"

namespace engine {
namespace {

// On an X display, only X: falling back to another driver when the display refuses a
// connection would give a context GLEW cannot load functions for. SDL_VIDEODRIVER still wins.
void PreferX11() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (display && *display && !(wayland && *wayland))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
}

void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

// The portrait reference scaled to fit the usable desktop (a tenth left for borders).
void FitReference(int& width, int& height) {
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  const float scale =
      std::min(0.9f * usable.w / Screen::kHeadlessWidth, 0.9f * usable.h / Screen::kHeadlessHeight);
  width = std::max(1, static_cast<int>(Screen::kHeadlessWidth * scale));
  height = std::max(1, static_cast<int>(Screen::kHeadlessHeight * scale));
}

// Latin, Greek, Cyrillic and the CJK blocks the game's texts may use.
const ImWchar* GlyphRanges() {
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000,
                                   0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0x3000, 0x30FF,
                                   0x4E00, 0x9FAF, 0xFF00, 0xFFEF, 0};
  return ranges;
}

}  // namespace

std::optional<std::string> GlWindow::CannotOpen() {
  PreferX11();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("no video: ") + SDL_GetError();
  SetContextAttributes();
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  std::optional<std::string> reason;
  if (!w) {
    reason = std::string("no window: ") + SDL_GetError();
  } else if (SDL_GLContext c = SDL_GL_CreateContext(w); !c) {
    reason = std::string("no OpenGL 4.3 core context: ") + SDL_GetError();
  } else {
    // A context GLEW cannot load functions for (no X display behind it) is no use either.
    SDL_GL_MakeCurrent(w, c);
    glewExperimental = GL_TRUE;
    if (const GLenum e = glewInit(); e != GLEW_OK)
      reason = std::string("GLEW cannot load OpenGL: ") +
               reinterpret_cast<const char*>(glewGetErrorString(e));
    SDL_GL_DeleteContext(c);
  }
  if (w) SDL_DestroyWindow(w);
  // Video stays initialised for the process: shutting it down unloads the X client library,
  // and loading it again for the window right after has been seen to fail now and then.
  if (reason) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return reason;
}

GlWindow::GlWindow(GlWindowOptions options) {
  PreferX11();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    throw std::runtime_error(std::string("SDL cannot start: ") + SDL_GetError());
  SetContextAttributes();
  int width = options.width;
  int height = options.height;
  if (width <= 0 || height <= 0) FitReference(width, height);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, flags);
  if (!m_window) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
  m_context = SDL_GL_CreateContext(m_window);
  if (!m_context) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(m_window);
    throw std::runtime_error("no OpenGL 4.3 core context: " + reason);
  }
  SDL_GL_MakeCurrent(m_window, m_context);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  glewExperimental = GL_TRUE;
  if (const GLenum e = glewInit(); e != GLEW_OK) {
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
    throw std::runtime_error(std::string("GLEW: ") +
                             reinterpret_cast<const char*>(glewGetErrorString(e)));
  }
  DrainGlErrors();  // GLEW's probing may leave one behind

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  // The game shows the system's arrow throughout: ImGui setting the cursor each frame costs an X
  // request and a flush a frame.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  for (const auto& path : options.fonts) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    m_font = io.Fonts->AddFontFromFileTTF(path.string().c_str(), 2.0f * m_fontPixels, nullptr,
                                          GlyphRanges());
    if (m_font) break;
  }
  if (m_font) {
    // Loaded at twice the size so large UI texts stay sharp; panels use it at half.
    io.FontGlobalScale = 0.5f;
  } else {
    m_font = io.Fonts->AddFontDefault();
  }
  ImGui_ImplSDL2_InitForOpenGL(m_window, m_context);
  m_uiRenderer = std::make_unique<GlUiRenderer>();
  Log::EngineInfo("window open: {}x{}, OpenGL {}", width, height,
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

GlWindow::~GlWindow() {
  m_uiRenderer.reset();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(m_context);
  SDL_DestroyWindow(m_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

void GlWindow::PollEvents(const std::function<void(const SDL_Event&)>& handler) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (handler) handler(e);
  }
}

int GlWindow::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  return w;
}

int GlWindow::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  return h;
}

void GlWindow::BeginUi() {
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void GlWindow::EndUi() {
  ImGui::Render();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  m_uiRenderer->Render(*ImGui::GetDrawData(), w, h);
}

void GlWindow::Swap() {
  SDL_GL_SwapWindow(m_window);
}

void GlWindow::ToggleFullScreen() {
  // Only a switch SDL made counts: a refused one leaves the window (and the game's screen) as
  // it was.
  const bool wanted = !m_fullScreen;
  if (SDL_SetWindowFullscreen(m_window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::EngineWarning("cannot switch full screen {}: {}", wanted ? "on" : "off", SDL_GetError());
    return;
  }
  m_fullScreen = wanted;
}

std::vector<uint8_t> GlWindow::ReadPixels() const {
  const int w = drawableWidth();
  const int h = drawableHeight();
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = static_cast<size_t>(w) * 3;
  for (int y = 0; y < h; ++y)
    std::copy_n(bottomUp.data() + (h - 1 - y) * row, row, topDown.data() + y * row);
  return topDown;
}

bool GlWindow::SavePng(const std::filesystem::path& file) const {
  const std::vector<uint8_t> pixels = ReadPixels();
  const int w = drawableWidth();
  if (!stbi_write_png(file.string().c_str(), w, drawableHeight(), 3, pixels.data(), w * 3)) {
    Log::EngineError("cannot write the screenshot {}", file.string());
    return false;
  }
  return true;
}

int GlWindow::DrainGlErrors() {
  int count = 0;
  while (glGetError() != GL_NO_ERROR && count < 1000) ++count;
  return count;
}

}  // namespace engine
