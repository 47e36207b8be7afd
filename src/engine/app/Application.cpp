#include "engine/app/Application.h"

#include <algorithm>
#include <cstdlib>

#include "engine/app/EngineComponents.h"
#include "engine/audio/AudioBackendFactory.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/framework/ApplicationEvents.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/IAudioBackend.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/LoadSceneSuccessEventArgs.h"
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/ResourceManager.h"
#include "engine/framework/Routines.h"
#include "engine/framework/SceneManager.h"
#include "engine/framework/SettingStore.h"
#include "engine/framework/SoundManager.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "engine/nav/NavSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UIManager.h"

namespace engine {

// Everything after the database, in the order it is built. Members are destroyed in reverse,
// so the procedure machine (which game code runs in) goes before the pieces it uses, and the
// entities and scenes go before the physics and navigation their components leave.
struct Application::Pieces {
  std::unique_ptr<KeyValueStore> keyValues;
  std::unique_ptr<SettingStore> settings;
  std::unique_ptr<EventPool> events;
  std::unique_ptr<ResourceManager> resources;
  std::unique_ptr<IAudioBackend> audio;
  std::unique_ptr<SoundManager> sound;
  std::unique_ptr<Routines> routines;
  std::unique_ptr<TweenManager> tweens;
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<DesktopHost> host;
  std::unique_ptr<LocalAnalyticsSdk> analytics;
  std::unique_ptr<RenderBackend> render;
  std::unique_ptr<PhysicsSystem> physics;
  std::unique_ptr<NavSystem> nav;
  std::unique_ptr<SceneManager> scenes;
  std::unique_ptr<EntityManager> entities;
  std::unique_ptr<UIManager> ui;
  std::unique_ptr<ProcedureManager> procedures;
};

Application::Application(ApplicationOptions options) : m_options(std::move(options)) {
  if (!m_options.dataDir.empty()) Paths::SetDataDir(m_options.dataDir);
  if (!m_options.contentRoot.empty()) Paths::SetContentRoot(m_options.contentRoot);
  m_dataDir = Paths::DataDir();
  std::error_code ec;
  std::filesystem::create_directories(m_dataDir, ec);

  Log::Init(m_dataDir, m_options.consoleLog);
  Time::Reset(!m_options.headless);
  Random::InitState(m_options.seed);

  m_database = std::make_unique<DeviceDatabase>(m_dataDir);
  m_pieces = std::make_unique<Pieces>();
  Pieces& p = *m_pieces;
  p.keyValues = std::make_unique<KeyValueStore>(*m_database);
  if (m_options.backgroundSaves) p.keyValues->EnableBackgroundCommits();
  p.settings = std::make_unique<SettingStore>(*m_database);
  p.events = std::make_unique<EventPool>();
  p.resources = std::make_unique<ResourceManager>();
  // A window plays through the mixer unless a switch says otherwise; headless runs stay silent.
  p.audio = AudioBackendFactory::Create(AudioBackendFactory::Choose(
      m_options.audio, std::getenv(AudioBackendFactory::kEnvironmentVariable),
      p.settings->GetString(AudioBackendFactory::kSettingKey), !m_options.headless));
  p.sound = std::make_unique<SoundManager>(*p.resources, *p.audio);
  // Two music agents, so that a new track can fade in while the old one fades out.
  p.sound->AddSoundGroup("Music", false, false, 1.0f, 2);
  p.sound->AddSoundGroup("Sound", false, false, 1.0f, 8);
  p.routines = std::make_unique<Routines>();
  p.tweens = std::make_unique<TweenManager>();
  p.http = std::make_unique<HttpClient>();
  p.host = std::make_unique<DesktopHost>(m_dataDir);
  p.host->SetRecordCalls(false);  // tests that read the calls switch it back on
  p.analytics = std::make_unique<LocalAnalyticsSdk>(m_dataDir);
  // Headless runs draw into the null backend, which keeps the buffers and instanced draws for
  // tests. Nothing reads its scene renderer draws, so it skips walking the renderers.
  if (m_options.makeRenderBackend) p.render = m_options.makeRenderBackend();
  if (!p.render) {
    auto headless = std::make_unique<NullRenderBackend>();
    headless->SetRecordRendererDraws(false);
    p.render = std::move(headless);
  }
  RegisterEngineComponents(ComponentRegistry::Default());
  p.physics = std::make_unique<PhysicsSystem>();
  p.nav = std::make_unique<NavSystem>();
  // Meshes baked with the content build (`stackworks nav bake`); a stale one is baked again.
  p.nav->SetBakedMeshDir(Paths::ContentRoot() / "Nav");
  p.scenes = std::make_unique<SceneManager>(*p.events);
  p.entities = std::make_unique<EntityManager>(*p.events, p.scenes->PersistentScene());
  p.ui = std::make_unique<UIManager>(*p.events, p.scenes->PersistentScene(), p.tweens.get());
  p.procedures = std::make_unique<ProcedureManager>();
  // Subscribed before any game code, so the mesh is in place for the game's own handlers.
  p.events->Subscribe(LoadSceneSuccessEventArgs::EventId, [this](void*, const GameEventArgs& e) {
    BakeNavigation(static_cast<const LoadSceneSuccessEventArgs&>(e).sceneAssetName);
  });

  m_audio = p.audio.get();
  m_host = p.host.get();
  m_analytics = p.analytics.get();

  m_services.event = p.events.get();
  m_services.procedure = p.procedures.get();
  m_services.resource = p.resources.get();
  m_services.setting = p.settings.get();
  m_services.keyValues = p.keyValues.get();
  m_services.sound = p.sound.get();
  m_services.routines = p.routines.get();
  m_services.tween = p.tweens.get();
  m_services.webRequest = p.http.get();
  m_services.host = p.host.get();
  m_services.analytics = p.analytics.get();
  m_services.scene = p.scenes.get();
  m_services.entity = p.entities.get();
  m_services.ui = p.ui.get();
  m_services.physics = p.physics.get();
  m_services.nav = p.nav.get();
  m_services.render = p.render.get();

  s_instance = this;
  Log::EngineInfo("application started: data in {}, content in {}", m_dataDir.string(),
                  Paths::ContentRoot().string());
}

Application::~Application() {
  if (m_pieces) {
    Pieces& p = *m_pieces;
    // Game code first: the procedures may still talk to every other piece as they leave.
    p.procedures->Shutdown();
    p.routines->StopEverything();
    p.tweens->KillEverything();
    p.events->Shutdown();
    p.keyValues->Save();
    p.settings->Save();
    // The scenes go next; their colliders leave without trigger calls into a stopped game.
    p.physics->SetDispatchEnabled(false);
  }
  m_pieces.reset();
  m_database.reset();
  if (s_instance == this) s_instance = nullptr;
  Log::Flush();
}

Application::HookId Application::AddHook(FrameStep step, Hook hook) {
  const HookId id = m_nextHook++;
  m_hooks.push_back(std::make_unique<HookEntry>(HookEntry{id, step, std::move(hook)}));
  return id;
}

void Application::RemoveHook(HookId id) {
  // Marks the hook empty so that removal during a frame does not shift the list being walked.
  for (auto& h : m_hooks)
    if (h->id == id) h->hook = nullptr;
}

void Application::RunHooks(FrameStep step, float dt, float unscaledDt) {
  for (size_t i = 0; i < m_hooks.size(); ++i) {
    HookEntry* h = m_hooks[i].get();
    if (h->step == step && h->hook) h->hook(dt, unscaledDt);
  }
}

void Application::Step(FrameStep step) {
  if (m_observer) m_observer(step);
}

void Application::RunFixedSteps(float dt) {
  Pieces& p = *m_pieces;
  const float fixedDt = Time::fixedDeltaTime();
  m_fixedAccumulator += dt;
  // A long stall (a debugger, a slow disk) must not make the next frame run hundreds of steps.
  constexpr int kMaxStepsPerFrame = 8;
  int steps = 0;
  while (m_fixedAccumulator >= fixedDt && steps < kMaxStepsPerFrame) {
    m_fixedAccumulator -= fixedDt;
    ++steps;
    Step(FrameStep::FixedPhysics);
    p.physics->Step(fixedDt);
    Step(FrameStep::FixedTriggers);
    p.physics->DispatchEvents();
    Step(FrameStep::FixedUpdate);
    p.scenes->FixedUpdateScenes(fixedDt);
    RunHooks(FrameStep::FixedUpdate, fixedDt, fixedDt);
    Step(FrameStep::FixedTweens);
    p.tweens->FixedUpdate(fixedDt);
  }
  if (steps == kMaxStepsPerFrame && m_fixedAccumulator > fixedDt) m_fixedAccumulator = 0.0f;
}

void Application::Frame(float unscaledDt) {
  Pieces& p = *m_pieces;
  m_inFrame = true;
  Time::BeginFrame(unscaledDt);
  const float dt = Time::deltaTime();
  const float realDt = Time::unscaledDeltaTime();
  p.render->BeginFrame();

  RunFixedSteps(dt);

  Step(FrameStep::Procedure);
  p.procedures->Update(dt, realDt);
  RunHooks(FrameStep::Procedure, dt, realDt);

  Step(FrameStep::Framework);
  p.resources->Update();
  p.scenes->Update();
  p.host->Update(realDt);
  p.sound->Update(realDt);

  Step(FrameStep::Entities);
  p.entities->Update(dt, realDt);
  p.ui->Update(dt, realDt);

  Step(FrameStep::SceneUpdate);
  p.scenes->UpdateScenes(dt);
  // Agents move after the components that steer them have run this frame.
  p.nav->Update(dt);
  RunHooks(FrameStep::SceneUpdate, dt, realDt);

  Step(FrameStep::Events);
  p.events->Update();

  Step(FrameStep::Http);
  p.http->Poll();

  Step(FrameStep::ScriptHost);
  RunHooks(FrameStep::ScriptHost, dt, realDt);

  Step(FrameStep::Routines);
  p.routines->Update(dt, realDt);
  p.tweens->Update(dt, realDt);

  Step(FrameStep::LateUpdate);
  p.scenes->LateUpdateScenes(dt);
  RunHooks(FrameStep::LateUpdate, dt, realDt);

  Step(FrameStep::Render);
  p.render->DrawRenderers(Camera::main(), nullptr);
  p.render->EndFrame();
  p.scenes->ProcessDestroyed();
  m_hooks.erase(
      std::remove_if(m_hooks.begin(), m_hooks.end(), [](const auto& h) { return !h->hook; }),
      m_hooks.end());
  m_inFrame = false;
  if (m_quitToFinish) {
    m_quitToFinish = false;
    FinishQuit();
  }
}

void Application::BakeNavigation(const std::string& sceneAssetName) {
  Pieces& p = *m_pieces;
  const Scene* scene = p.scenes->GetScene(sceneAssetName);
  // A scene without floor marks (a menu, an overlay) leaves the current mesh alone.
  if (!scene || !NavSystem::HasFloorMarks(*scene)) return;
  p.nav->Bake(*scene);  // a failure is logged, naming the scene
}

void Application::SetPaused(bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  auto* e = ApplicationPauseEvent::Create();
  e->paused = paused;
  m_pieces->events->FireNow(this, e);
}

void Application::Quit() {
  if (m_quitting) return;
  m_quitting = true;
  m_pieces->events->FireNow(this, ApplicationQuitEvent::Create());
  m_pieces->keyValues->Save();
  m_pieces->settings->Save();
  // Inside a frame the client may be delivering (a callback quit): wait once the frame is over.
  if (m_inFrame) {
    m_quitToFinish = true;
    return;
  }
  FinishQuit();
}

void Application::FinishQuit() {
  // Written first: the records tracked at quit must not depend on the network wait.
  m_pieces->analytics->Flush();
  FinishPendingRequests();
  Log::EngineInfo("application quitting");
}

double Application::QuitRequestWaitSeconds() const {
  const SettingStore& settings = *m_pieces->settings;
  if (!settings.HasSetting(kQuitRequestWaitKey)) return kDefaultQuitRequestWaitSeconds;
  const float seconds = settings.GetFloat(kQuitRequestWaitKey, -1.0f);
  if (!(seconds >= 0.0f && seconds <= kMaxQuitRequestWaitSeconds)) {
    Log::EngineWarning("setting {} is \"{}\", not a number of seconds from 0 to {}; waiting {} s",
                       kQuitRequestWaitKey, settings.GetString(kQuitRequestWaitKey),
                       kMaxQuitRequestWaitSeconds, kDefaultQuitRequestWaitSeconds);
    return kDefaultQuitRequestWaitSeconds;
  }
  return seconds;
}

void Application::FinishPendingRequests() {
  HttpClient& http = *m_pieces->http;
  if (http.PendingCount() == 0) return;
  const double bound = QuitRequestWaitSeconds();
  Log::EngineInfo("quit: waiting up to {} s for {} web request(s)", bound, http.PendingCount());
  if (http.FinishPending(bound) == 0) return;
  for (const std::string& name : http.CancelAll())
    Log::EngineWarning("quit: abandoned web request {} after {} s", name, bound);
}

}  // namespace engine
