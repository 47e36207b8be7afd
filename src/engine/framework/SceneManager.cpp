/*
 * Keeps a list of named live scenes beside one persistent scene and turns load and unload requests
 * into changes of that list at one point in the frame. LoadScene appends to m_pending and
 * UnloadScene sets flags; Update then destroys the flagged scenes, swaps m_pending into
 * m_processing and passes the requests that are not cancelled to CompleteLoad, which reads,
 * registers and builds the scene. Outcomes leave as events through m_events. Calls made from scene
 * callbacks only queue or flag, so they do not reshape a list that is being walked.
 */
#include "engine/framework/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/LoadSceneFailureEventArgs.h"
#include "engine/framework/LoadSceneSuccessEventArgs.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"

namespace engine {

SceneManager::SceneManager(EventPool& events, const ComponentRegistry& registry)
    : m_events(events), m_registry(registry), m_persistent(std::make_unique<Scene>("Persistent")) {}

// Loaded scenes go first, newest first; the persistent scene outlives them.
SceneManager::~SceneManager() {
  while (!m_loaded.empty()) {
    // Moved out first: callbacks of the dying scene see it as gone.
    std::unique_ptr<Scene> dying = std::move(m_loaded.back().scene);
    m_loaded.pop_back();
    dying.reset();
  }
  m_persistent.reset();
}

std::filesystem::path SceneManager::ResolveScenePath(const std::string& sceneAssetName) {
  constexpr std::string_view kAssets = "Assets/";
  if (sceneAssetName.compare(0, kAssets.size(), kAssets) == 0) {
    std::filesystem::path file = Paths::ResolveAsset(sceneAssetName);
    // The emptiness check keeps an unresolved path empty: adding ".json" to it would give a path
    // that CompleteLoad takes for a file. "Assets/Scenes/Level.2" already has the extension ".2"
    // and stays as it is, while the short name "Level.2" becomes "Scenes/Level.2.json".
    if (!file.empty() && !file.has_extension()) file += ".json";
    return file;
  }
  if (sceneAssetName.empty()) return {};
  return Paths::ResolveAsset("Scenes/" + sceneAssetName + ".json");
}

const SceneManager::Loaded* SceneManager::FindLoaded(const std::string& name) const {
  for (const Loaded& l : m_loaded)
    if (l.name == name) return &l;
  return nullptr;
}

bool SceneManager::SceneIsLoaded(const std::string& name) const {
  return FindLoaded(name) != nullptr;
}

// Both lists count, since requests sit in m_processing while Update works on them. Cancelled ones
// do not, so a name can be queued again right after UnloadScene cancelled it.
bool SceneManager::SceneIsLoading(const std::string& name) const {
  for (const auto* list : {&m_pending, &m_processing})
    for (const PendingLoad& p : *list)
      if (p.name == name && !p.cancelled) return true;
  return false;
}

bool SceneManager::SceneIsUnloading(const std::string& name) const {
  const Loaded* l = FindLoaded(name);
  return l && l->unloading;
}

std::vector<std::string> SceneManager::GetLoadedSceneAssetNames() const {
  std::vector<std::string> names;
  for (const Loaded& l : m_loaded) names.push_back(l.name);
  return names;
}

Scene* SceneManager::GetScene(const std::string& name) const {
  const Loaded* l = FindLoaded(name);
  return l ? l->scene.get() : nullptr;
}

Scene* SceneManager::GetActiveScene() const {
  return GetScene(m_activeName);
}

bool SceneManager::SetActiveScene(const std::string& name) {
  if (!SceneIsLoaded(name)) {
    Log::EngineError("SetActiveScene: scene '{}' is not loaded", name);
    return false;
  }
  m_activeName = name;
  return true;
}

// A scene flagged for unloading still counts as loaded until the next Update, so asking for it
// again before then ends in a failure event.
void SceneManager::LoadScene(const std::string& name, int priority, std::any userData) {
  if (SceneIsLoaded(name)) {
    FireFailure(name, "scene '" + name + "' is already loaded", std::move(userData));
    return;
  }
  if (SceneIsLoading(name)) {
    FireFailure(name, "scene '" + name + "' is already being loaded", std::move(userData));
    return;
  }
  m_pending.push_back(
      PendingLoad{name, priority, std::move(userData), Time::realtimeSinceStartup()});
}

bool SceneManager::UnloadScene(const std::string& name) {
  bool found = false;
  // Cancelled requests stay in their list and Update skips them without firing an event. Erasing
  // them here would shift m_processing under Update's loop when a scene callback makes this call.
  for (auto* list : {&m_pending, &m_processing})
    for (PendingLoad& p : *list)
      if (p.name == name && !p.cancelled) p.cancelled = found = true;
  for (Loaded& l : m_loaded)
    if (l.name == name) l.unloading = found = true;
  if (!found) Log::EngineError("UnloadScene: scene '{}' is neither loaded nor loading", name);
  return found;
}

void SceneManager::Update() {
  // Walking backwards keeps the indices still to be visited valid after the erase. A load
  // requested by a dying scene's callbacks is still picked up further down in this same Update.
  for (size_t i = m_loaded.size(); i-- > 0;) {
    if (!m_loaded[i].unloading) continue;
    // Moved out first: callbacks of the dying scene see it as gone.
    std::unique_ptr<Scene> dying = std::move(m_loaded[i].scene);
    m_loaded.erase(m_loaded.begin() + static_cast<std::ptrdiff_t>(i));
    dying.reset();
  }
  if (!SceneIsLoaded(m_activeName))
    m_activeName = m_loaded.empty() ? std::string() : m_loaded.front().name;

  if (m_pending.empty()) return;
  // Requests made while scenes are being built land in m_pending and wait for the next Update, so
  // m_processing does not grow while CompleteLoad holds a reference into it.
  m_processing.swap(m_pending);
  // The stable sort keeps request order among equals: priorities 0, 5, 0 run as the 5, then the
  // first 0, then the second.
  std::stable_sort(
      m_processing.begin(), m_processing.end(),
      [](const PendingLoad& a, const PendingLoad& b) { return a.priority > b.priority; });
  for (size_t i = 0; i < m_processing.size(); ++i)
    if (!m_processing[i].cancelled) CompleteLoad(m_processing[i]);
  m_processing.clear();
}

void SceneManager::CompleteLoad(PendingLoad& request) {
  const std::filesystem::path file = ResolveScenePath(request.name);
  if (file.empty()) {
    FireFailure(request.name,
                "scene name '" + request.name + "' does not name a file under the content root",
                std::move(request.userData));
    return;
  }
  PrefabLoadResult content = Prefab::LoadFile(file, m_registry);
  if (!content.ok()) {
    FireFailure(request.name, content.error.ToString(), std::move(request.userData));
    return;
  }
  auto scene = std::make_unique<Scene>(file.stem().string());
  Scene* raw = scene.get();
  // Registered before the build, so that Awake / OnEnable already find it loaded.
  m_loaded.push_back(Loaded{request.name, std::move(scene)});
  // Set before Populate for the same reason; a failed build takes it back below.
  if (m_activeName.empty()) m_activeName = request.name;
  LoadError error;
  if (!raw->Populate(*content.prefab, &error)) {
    // The failed scene is still the last entry, because a LoadScene call made during Populate only
    // queues.
    m_loaded.pop_back();
    if (m_activeName == request.name) m_activeName.clear();
    FireFailure(request.name, error.ToString(), std::move(request.userData));
    return;
  }
  auto* e = LoadSceneSuccessEventArgs::Create();
  e->sceneAssetName = request.name;
  e->duration = Time::realtimeSinceStartup() - request.requestedAt;
  e->userData = std::move(request.userData);
  m_events.Fire(this, e);
}

void SceneManager::FireFailure(const std::string& name, const std::string& error,
                               std::any userData) {
  Log::EngineError("LoadScene '{}' failed: {}", name, error);
  auto* e = LoadSceneFailureEventArgs::Create();
  e->sceneAssetName = name;
  e->errorMessage = error;
  e->userData = std::move(userData);
  m_events.Fire(this, e);
}

template <typename Fn>
void SceneManager::ForEachScene(Fn&& fn) {
  // Scenes flagged for unloading are visited too, until Update removes them.
  fn(*m_persistent);
  // Index loop: a scene's components may request loads, which only queue.
  for (size_t i = 0; i < m_loaded.size(); ++i) fn(*m_loaded[i].scene);
}

void SceneManager::FixedUpdateScenes(float dt) {
  ForEachScene([dt](Scene& s) { s.FixedUpdate(dt); });
}

void SceneManager::UpdateScenes(float dt) {
  ForEachScene([dt](Scene& s) { s.Update(dt); });
}

void SceneManager::LateUpdateScenes(float dt) {
  ForEachScene([dt](Scene& s) { s.LateUpdate(dt); });
}

void SceneManager::ProcessDestroyed() {
  ForEachScene([](Scene& s) { s.ProcessDestroyed(); });
}

}  // namespace engine
