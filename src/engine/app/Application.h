#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineServices.h"
#include "engine/app/FrameStep.h"
#include "engine/audio/AudioBackendFactory.h"

namespace engine {

class DeviceDatabase;
class IAudioBackend;
class DesktopHost;
class LocalAnalyticsSdk;
class RenderBackend;

struct ApplicationOptions {
  // Device data (device.db, the log, JSON-lines files). Empty: Paths::DataDir().
  std::filesystem::path dataDir;
  // Shipped content. Empty: Paths::ContentRoot().
  std::filesystem::path contentRoot;
  uint64_t seed = 0;
  // Headless runs report simulated real time, so a seed and a dt repeat a run exactly.
  bool headless = true;
  bool consoleLog = true;
  // The key-value store's commits (the save record each second) run on a thread of their own,
  // so a frame that saves never waits for SQLite's sync.
  bool backgroundSaves = true;
  // The audio output; Auto follows AudioBackendFactory's switches (the mixer in a window).
  AudioOutput audio = AudioOutput::Auto;
  // Makes the render backend (a window's GPU backend). Empty: the null backend.
  std::function<std::unique_ptr<RenderBackend>()> makeRenderBackend;
};

// Owns the engine's framework pieces and runs the frame. Frame(dt) runs the steps of
// FrameStep in order; a step runs only for pieces the application has. The game hooks into the
// frame through AddHook (script housekeeping, late drawing, the analytics flush, ...).
//
// Scenes: the SceneManager loads "Scenes/<name>.json" from the content root; the EntityManager
// shows entities in its persistent scene. The engine's component types are registered in the
// default ComponentRegistry at start-up (RegisterEngineComponents). When a loaded scene holds
// NavFloor marks, the navigation mesh is baked from it as its load-success event is delivered
// (the application subscribes first, so game handlers of that event find the mesh in place).
// Per frame: physics step in FixedPhysics, trigger and contact hooks in FixedTriggers, scene
// FixedUpdate in FixedUpdate, scene loads in Framework, entity and UI form updates in Entities,
// scene Update and then the navigation crowd in SceneUpdate, scene LateUpdate in LateUpdate, destroyed
// objects released in Render.
class Application {
 public:
  using Hook = std::function<void(float dt, float unscaledDt)>;
  using HookId = uint64_t;

  explicit Application(ApplicationOptions options = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* Instance() { return s_instance; }

  // One frame of `unscaledDt` seconds (scaled by Time::timeScale for game time).
  void Frame(float unscaledDt);

  // Runs `hook` at `step` of every frame (steps FixedUpdate, Procedure, SceneUpdate,
  // ScriptHost and LateUpdate take hooks), after the engine's own work of that step, in the
  // order hooks were added. Fixed-step hooks get the fixed dt.
  HookId AddHook(FrameStep step, Hook hook);
  void RemoveHook(HookId id);

  // Called at the start of every step (tests record the order of a frame).
  void SetFrameObserver(std::function<void(FrameStep)> observer) { m_observer = std::move(observer); }

  // Background / foreground: raises ApplicationPauseEvent at once.
  void SetPaused(bool paused);
  bool IsPaused() const { return m_paused; }
  // Setting (settings store, seconds) that bounds how long Quit waits for web requests still
  // pending; absent or not a number from 0 to kMaxQuitRequestWaitSeconds: the default.
  static constexpr const char* kQuitRequestWaitKey = "QuitRequestWaitSeconds";
  static constexpr double kDefaultQuitRequestWaitSeconds = 2.0;
  static constexpr double kMaxQuitRequestWaitSeconds = 30.0;

  // Raises ApplicationQuitEvent at once (only the first time), saves both stores and marks the
  // application as quitting; drivers stop at the end of the frame. Then flushes analytics and
  // gives pending web requests (the game's last reports and saves, sent from the quit event)
  // up to the quit wait to finish, polling them; each one still pending after that is
  // cancelled and logged by name. Called during a frame, the flush and the wait come at the
  // end of that frame.
  void Quit();
  bool IsQuitting() const { return m_quitting; }
  // The quit wait in seconds, from kQuitRequestWaitKey.
  double QuitRequestWaitSeconds() const;

  const EngineServices& Services() const { return m_services; }
  const std::filesystem::path& DataDir() const { return m_dataDir; }
  DeviceDatabase& Database() { return *m_database; }
  DesktopHost& Desktop() { return *m_host; }
  LocalAnalyticsSdk& LocalAnalytics() { return *m_analytics; }
  IAudioBackend& Audio() { return *m_audio; }

 private:
  void Step(FrameStep step);
  void RunHooks(FrameStep step, float dt, float unscaledDt);
  void RunFixedSteps(float dt);
  void BakeNavigation(const std::string& sceneAssetName);
  void FinishQuit();
  void FinishPendingRequests();

  static inline Application* s_instance = nullptr;

  ApplicationOptions m_options;
  std::filesystem::path m_dataDir;
  EngineServices m_services;
  std::function<void(FrameStep)> m_observer;
  struct HookEntry {
    HookId id;
    FrameStep step;
    Hook hook;
  };
  // Boxed so that a running hook stays put while hooks are added during the frame.
  std::vector<std::unique_ptr<HookEntry>> m_hooks;
  HookId m_nextHook = 1;
  float m_fixedAccumulator = 0.0f;
  bool m_paused = false;
  bool m_quitting = false;
  bool m_inFrame = false;
  bool m_quitToFinish = false;  // Quit was called during a frame

  // Owned pieces, in construction order (destroyed in reverse).
  std::unique_ptr<DeviceDatabase> m_database;
  struct Pieces;
  std::unique_ptr<Pieces> m_pieces;
  IAudioBackend* m_audio = nullptr;
  DesktopHost* m_host = nullptr;
  LocalAnalyticsSdk* m_analytics = nullptr;
};

}  // namespace engine
