#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/window/AdOverlay.h"
#include "apps/window/GmPanel.h"
#include "apps/window/PurchaseOverlay.h"
#include "apps/window/WindowInput.h"
#include "game/procedure/GameLauncher.h"
#include "render_gl/GlBlobShadows.h"
#include "render_gl/GlWindow.h"

namespace engine {
class Application;
class GlRenderBackend;
class Image;
}  // namespace engine

namespace apps {

struct WindowGameOptions {
  engine::GlWindowOptions window;
  std::filesystem::path dataDir;
  std::filesystem::path contentRoot;
  uint64_t seed = 1;
  game::GameLaunchOptions launch;
};

// The game in a window: the window and its GL backend, the application and the game started in
// it, and the window's frame around the game's frame (events and input, the game frame, the UI
// forms, the debug panel, the ad overlay and the store's confirm dialog). Closing the window quits
// through the game's quit path (the device save, the server save), as the phone's back-out does.
class WindowGame {
 public:
  // The fonts the UI text is drawn with, best first (DejaVu Sans covers the languages the
  // game ships).
  static std::vector<std::filesystem::path> DefaultFonts();

  // Throws std::runtime_error when the window cannot be opened, game::ClientConfigError when
  // the client configuration cannot be read.
  explicit WindowGame(WindowGameOptions options);
  ~WindowGame();
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  // One frame of `dt` seconds, drawn into the back buffer (Present shows it).
  void Frame(float dt);
  void Present();
  // Frames until the window closes or the game stops; `frames` above 0 bounds the run and
  // `screenshot`, when set, receives the last frame. Real frame times unless `fixedDt` > 0.
  // Returns the exit status.
  int Run(int64_t frames, const std::filesystem::path& screenshot, float fixedDt);
  // The close button's path: the game's quit (saves), then the loop ends.
  void Close();
  bool Running() const;

  // Opens the settings form, or closes it when it is open.
  void ToggleSettings();
  // Opens the form (a name of the form table, e.g. "UISettings") once the game's main form is
  // on screen; a name the table does not know is logged as an error.
  void OpenFormWhenReady(std::string name) { m_pendingForm = std::move(name); }

  engine::GlWindow& window() { return *m_window; }
  engine::GlRenderBackend& backend() { return *m_backend; }
  engine::Application& app() { return *m_app; }
  game::GameLauncher& launcher() { return *m_launcher; }
  WindowInput& input() { return m_input; }
  GmPanel& gm() { return m_gm; }
  // Images and texts of the engine UI drawn in the last frame.
  int uiElementsDrawn() const { return m_uiDrawn; }
  // Particle bursts (unlock effects) drawn in the last frame.
  int burstsDrawn() const { return m_burstsDrawn; }
  // Soft shadows under the player and the staff (on by default); how many the last frame drew.
  bool shadows = true;
  int shadowsDrawn() const { return m_shadowsDrawn; }
  int64_t framesRun() const { return m_frames; }
  // Times the map form's minimap was drawn from its camera.
  int minimapDraws() const { return m_minimapDraws; }

 private:
  void HandleEvents();
  void SyncScreen();
  void DrawUi(float frameSeconds);
  void OpenPendingForm();
  void DrawShadows();
  unsigned MinimapTexture(const engine::Image& image, int width, int height);

  std::unique_ptr<engine::GlWindow> m_window;
  engine::GlRenderBackend* m_backend = nullptr;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<game::GameLauncher> m_launcher;
  WindowInput m_input;
  GmPanel m_gm;
  bool m_closed = false;
  bool m_adShowing = false;
  bool m_purchaseShowing = false;
  float m_shake = 0.0f;
  float m_lastFrameSeconds = 0.0f;
  int m_uiDrawn = 0;
  int m_burstsDrawn = 0;
  std::unique_ptr<engine::GlBlobShadows> m_shadows;
  std::vector<engine::GlBlobShadows::Caster> m_casters;
  int m_shadowsDrawn = 0;
  int m_minimapDraws = 0;
  std::string m_pendingForm;
  int64_t m_frames = 0;
};

}  // namespace apps
