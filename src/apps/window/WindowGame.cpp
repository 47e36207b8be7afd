/*
 * Runs the game inside a desktop window. Run measures time and calls Frame, which syncs sizes,
 * handles events, advances the application, and then draws shadows, bursts, the engine UI and the
 * overlays into the back buffer for Present to show. DrawUi records whether an ad or the purchase
 * dialog is up, and HandleEvents of the next frame uses those flags to keep clicks from the game.
 * The window owns the GL context, so it is created first and destroyed last.
 */
#include "apps/window/WindowGame.h"

#include <imgui.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <utility>

#include "apps/window/BurstOverlay.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/host/DesktopHost.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIManager.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/UIFormCfgAsset.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/Minimap.h"
#include "game/ui/MinimapCamera.h"
#include "game/ui/NoAdsPurchase.h"
#include "render_gl/GlRenderBackend.h"
#include "render_gl/UiDrawer.h"

namespace apps {
namespace {

constexpr const char* kSettingsForm = "UISettings";
constexpr float kShakeSeconds = 0.25f;
constexpr float kShakePixels = 8.0f;
constexpr float kPlayerShadowRadius = 0.5f;
constexpr float kStaffShadowRadius = 0.45f;

}  // namespace

std::vector<std::filesystem::path> WindowGame::DefaultFonts() {
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

// The order matters: the shadows and the backend need the window's GL context, and the launcher
// works on the finished application.
WindowGame::WindowGame(WindowGameOptions options) {
  if (options.window.fonts.empty()) options.window.fonts = DefaultFonts();
  m_window = std::make_unique<engine::GlWindow>(options.window);
  m_shadows = std::make_unique<engine::GlBlobShadows>();
  engine::ApplicationOptions app;
  app.dataDir = options.dataDir;
  app.contentRoot = options.contentRoot;
  app.seed = options.seed;
  app.headless = false;
  // The application owns the backend; m_backend only borrows it and is valid as long as m_app
  // lives. It stays null until this factory has run, which is why SyncScreen checks it.
  app.makeRenderBackend = [this]() {
    auto backend = std::make_unique<engine::GlRenderBackend>();
    m_backend = backend.get();
    return backend;
  };
  m_app = std::make_unique<engine::Application>(app);
  m_app->Desktop().config().closedByViewer = true;
  // A person buys here: the simulated store asks before it records an order.
  game::NoAdsPurchase::ConfirmFirst(true);
  SyncScreen();
  m_launcher = std::make_unique<game::GameLauncher>(*m_app, options.launch);
}

// Tears down in reverse order of use: the launcher refers to the application, and the application
// owns the backend that draws in the window's context. ConfirmFirst is not tied to this object, so
// it is switched back by hand.
WindowGame::~WindowGame() {
  game::NoAdsPurchase::ConfirmFirst(false);
  m_launcher.reset();
  m_app.reset();
  m_shadows.reset();  // while its GL context lives
  m_window.reset();
}

bool WindowGame::Running() const {
  return !m_closed && !m_app->IsQuitting() && m_launcher->StartupError().empty();
}

// May be called repeatedly; only the first call reaches Quit. Run calls it as well when the loop
// ends for another reason.
void WindowGame::Close() {
  if (m_closed) return;
  m_closed = true;
  m_app->Quit();
}

void WindowGame::ToggleSettings() {
  engine::UIManager* ui = m_app->Services().ui;
  const game::DataTableComponent* tables = game::GameEntry::DataTable();
  const game::UIFormCfgAsset* forms = tables ? tables->UIFormCfgAsset() : nullptr;
  const game::UIFormCfg* cfg = forms ? forms->Find(kSettingsForm) : nullptr;
  if (!ui || !cfg) {
    engine::Log::Warning("window: no form table yet, so the settings cannot open");
    return;
  }
  if (engine::UIFormLogic* open = ui->GetUIForm(cfg->AssetPath)) {
    ui->CloseUIForm(open);
    return;
  }
  // The form is on its way but cannot be closed yet; opening it again here would request it twice.
  if (ui->IsLoadingUIForm(cfg->AssetPath)) return;
  ui->OpenUIForm(cfg->AssetPath, cfg->UIGroupName, 0, cfg->PauseCoveredUIForm);
}

void WindowGame::OpenPendingForm() {
  if (m_pendingForm.empty()) return;
  engine::UIManager* ui = m_app->Services().ui;
  const game::DataTableComponent* tables = game::GameEntry::DataTable();
  const game::UIFormCfgAsset* forms = tables ? tables->UIFormCfgAsset() : nullptr;
  const game::UIFormCfg* main = forms ? forms->Find("UIMain") : nullptr;
  // The name stays pending and is tried again next frame until the main form exists.
  if (!ui || !main || !ui->GetUIForm(main->AssetPath)) return;
  // Cleared before the lookup, so an unknown name is logged once and not every frame.
  const std::string name = std::exchange(m_pendingForm, {});
  const game::UIFormCfg* cfg = forms->Find(name);
  if (!cfg) {
    engine::Log::Error("window: the form table has no form \"{}\"", name);
    return;
  }
  if (!ui->GetUIForm(cfg->AssetPath) && !ui->IsLoadingUIForm(cfg->AssetPath))
    ui->OpenUIForm(cfg->AssetPath, cfg->UIGroupName, 0, cfg->PauseCoveredUIForm);
}

void WindowGame::SyncScreen() {
  const int w = m_window->drawableWidth();
  const int h = m_window->drawableHeight();
  // A window without a drawable area, such as a minimised one, keeps the last valid sizes.
  if (w <= 0 || h <= 0) return;
  if (engine::Screen::width() != w || engine::Screen::height() != h ||
      engine::Screen::fullScreen() != m_window->fullScreen())
    engine::Screen::SetResolution(w, h, m_window->fullScreen());
  // Done on every call, not just after a resize, because MinimapTexture leaves its camera with the
  // minimap's size.
  for (engine::Camera* camera : engine::Camera::allCameras()) camera->SetPixelSize(w, h);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(m_window->sdlWindow(), &ww, &wh);
  // SDL reports the mouse in window units while the game works in drawable pixels. The two differ
  // on high-density displays, so the input needs both sizes.
  m_input.SetScreen(ww, wh, w, h);
  if (m_backend) m_backend->SetViewport(w, h);
}

void WindowGame::HandleEvents() {
  // Read once for the whole batch of events, from the state the previous frame's UI left behind.
  const bool pointerTaken = ImGui::GetIO().WantCaptureMouse || m_adShowing || m_purchaseShowing;
  m_window->PollEvents([this, pointerTaken](const SDL_Event& e) {
    // While an ad or the store's dialog covers the window, a click goes to its buttons only.
    if ((m_adShowing || m_purchaseShowing) && e.type == SDL_MOUSEBUTTONUP &&
        e.button.button == SDL_BUTTON_LEFT) {
      const ImGuiIO& io = ImGui::GetIO();
      int ww = 0, wh = 0;
      SDL_GetWindowSize(m_window->sdlWindow(), &ww, &wh);
      // Converts window units to ImGui units: with a DisplaySize of 1280 and a window 640 wide, a
      // click at 100 becomes 200. The fallback avoids dividing by zero.
      const float toUi = ww > 0 ? io.DisplaySize.x / static_cast<float>(ww) : 1.0f;
      const float x = static_cast<float>(e.button.x) * toUi;
      const float y = static_cast<float>(e.button.y) * toUi;
      if (m_adShowing)
        AdOverlay::Click(m_app->Desktop(), io.DisplaySize.x, io.DisplaySize.y, x, y);
      else
        PurchaseOverlay::Click(io.DisplaySize.x, io.DisplaySize.y, x, y);
    }
    switch (m_input.Handle(e, pointerTaken)) {
      case WindowInput::Action::Quit:
        Close();
        break;
      case WindowInput::Action::ToggleFullScreen:
        m_window->ToggleFullScreen();
        break;
      case WindowInput::Action::ToggleGm:
        m_gm.visible = !m_gm.visible;
        break;
      case WindowInput::Action::OpenSettings:
        ToggleSettings();
        break;
      case WindowInput::Action::None:
        break;
    }
  });
  // The held direction is applied once per frame after all key events, so several events in one
  // frame give a single move.
  if (!m_closed) m_input.ApplyStick();
}

// Called back by UiDrawer for an image; 0 means that this image has no camera texture. Only an
// image with a Minimap component gets one, and only while the minimap's camera is active and
// enabled.
unsigned WindowGame::MinimapTexture(const engine::Image& image, int width, int height) {
  if (!image.gameObject()->GetComponent<game::Minimap>()) return 0;
  game::MinimapCamera* minimap = game::MinimapCamera::Instance();
  if (!minimap || !minimap->gameObject()->activeInHierarchy()) return 0;
  engine::Camera* camera = minimap->gameObject()->GetComponent<engine::Camera>();
  if (!camera || !camera->isActiveAndEnabled()) return 0;
  // The camera sees with the minimap's proportions; the next frame sets the screen's again.
  camera->SetPixelSize(width, height);
  ++m_minimapDraws;
  return m_backend->RenderToTexture(*camera, width, height);
}

// The order of calls sets what covers what. Bursts and canvases share the background list, so the
// bursts must be added first. All ImGui calls have to stay between BeginUi and EndUi.
void WindowGame::DrawUi(float frameSeconds) {
  m_window->BeginUi();
  const ImGuiIO& io = ImGui::GetIO();
  engine::UiDrawer::Target target;
  target.list = ImGui::GetBackgroundDrawList();
  target.font = m_window->font();
  target.fontBasePixels = m_window->fontPixels();
  const int h = m_window->drawableHeight();
  // The factor from drawable pixels to ImGui units: a DisplaySize height of 720 over 1440 pixels
  // gives 0.5.
  target.pixelsToUi = h > 0 ? io.DisplaySize.y / static_cast<float>(h) : 1.0f;
  target.screenHeight = h;
  target.camera = engine::Camera::main();
  target.imageTexture = [this](const engine::Image& image, int w, int h) {
    return MinimapTexture(image, w, h);
  };
  // The bursts belong to the world: under every canvas.
  m_burstsDrawn =
      target.camera ? BurstOverlay::Draw(*target.list, *target.camera, target.pixelsToUi, h) : 0;
  m_uiDrawn = engine::UiDrawer::Draw(target);
  m_gm.Draw(*m_backend, frameSeconds);
  m_purchaseShowing = PurchaseOverlay::Draw(io.DisplaySize.x, io.DisplaySize.y);
  m_adShowing = AdOverlay::Draw(m_app->Desktop(), io.DisplaySize.x, io.DisplaySize.y);
  m_window->EndUi();
}

// Frame may close the game while handling events. It then returns before drawing or counting, so
// the caller should check before presenting.
void WindowGame::Frame(float dt) {
  SyncScreen();
  HandleEvents();
  if (m_closed) return;
  // Repeated because the events may have resized the window or switched full screen, and the game
  // frame must see the new size.
  SyncScreen();
  // A vibration shakes the view briefly.
  if (m_app->Desktop().TakeVibrations() > 0) m_shake = kShakeSeconds;
  m_shake = std::max(0.0f, m_shake - dt);
  // The strength falls evenly to zero over the shake time: with 0.2 of 0.25 s left it is 8 * 0.8 =
  // 6.4 pixels. The two different frequencies below keep the motion from following a straight
  // line.
  const float wobble = m_shake > 0.0f ? kShakePixels * (m_shake / kShakeSeconds) : 0.0f;
  m_backend->viewOffset =
      engine::Vector2(wobble * std::sin(m_shake * 90.0f), wobble * std::cos(m_shake * 70.0f));
  // The shadows go onto the scene this call has drawn, and the UI follows them, so shadows never
  // cover a form.
  m_app->Frame(dt);
  DrawShadows();
  OpenPendingForm();
  DrawUi(m_lastFrameSeconds);
  ++m_frames;
}

void WindowGame::DrawShadows() {
  m_shadowsDrawn = 0;
  engine::Camera* camera = engine::Camera::main();
  if (!shadows || !camera) return;
  // The vector is a member so that its storage is reused from frame to frame.
  m_casters.clear();
  if (game::GamePlayMgr* play = game::GamePlayMgr::Instance())
    if (game::PlayerEntityLogic* player = play->GetPlayerEntityLogic())
      m_casters.push_back({player->transform()->position(), kPlayerShadowRadius});
  if (engine::NavSystem* nav = engine::NavSystem::Instance())
    for (const engine::NavMeshAgent* agent : nav->Agents())
      if (agent->isActiveAndEnabled())
        m_casters.push_back({agent->transform()->position(), kStaffShadowRadius});
  // Over the scene just drawn, in its viewport (a shaking view included).
  glViewport(static_cast<GLint>(m_backend->viewOffset.x),
             static_cast<GLint>(m_backend->viewOffset.y), m_window->drawableWidth(),
             m_window->drawableHeight());
  m_shadowsDrawn = m_shadows->Draw(*camera, m_casters);
}

void WindowGame::Present() {
  m_window->Swap();
}

int WindowGame::Run(int64_t frames, const std::filesystem::path& screenshot, float fixedDt) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  // Without a screenshot path there is nothing to save, so it counts as done and does not affect
  // the exit status.
  bool saved = screenshot.empty();
  while (Running() && (frames <= 0 || m_frames < frames)) {
    const Clock::time_point now = Clock::now();
    const float real = std::chrono::duration<float>(now - last).count();
    last = now;
    // Kept unclamped for the debug panel, which should show the true frame time even when the game
    // step is fixed or limited.
    m_lastFrameSeconds = real;
    // A stall (a dragged window, a breakpoint) counts as a tenth of a second, not a jump.
    const float dt = fixedDt > 0.0f ? fixedDt : std::clamp(real, 0.0001f, 0.1f);
    Frame(dt);
    if (m_closed) break;
    // Must come before Present, since the back buffer's content is undefined after a swap.
    if (!saved && frames > 0 && m_frames == frames) saved = m_window->SavePng(screenshot);
    Present();
  }
  if (!screenshot.empty() && saved)
    std::cout << "Screenshot of frame " << m_frames << " written to " << screenshot.string()
              << "\n";
  // Read before Close, so the message is the one that stopped the loop.
  const std::string error = m_launcher->StartupError();
  if (!m_closed) Close();
  if (!error.empty()) std::cout << "Start-up stopped: " << error << "\n";
  if (!saved) return 1;
  // Any logged error makes the run fail, even when every frame was drawn.
  return engine::Log::ErrorCount() > 0 ? 1 : 0;
}

}  // namespace apps
