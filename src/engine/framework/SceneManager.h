#pragma once

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"

namespace engine {

class EventPool;
class Scene;

// Loads scene files into live Scenes, asynchronously in the framework's sense: LoadScene queues
// the request and the next Update reads and builds the file, then fires
// LoadSceneSuccessEventArgs (or LoadSceneFailureEventArgs with the loader's message; nothing of
// a failed scene is built) queued on the event pool.
//
// Scene names: "Game" means "Scenes/Game.json" under the content root; a name starting with
// "Assets/" is an asset path ("Assets/Scenes/Game.json", ".json" added when it has no
// extension). The name as given is the key of every query.
//
// The first scene loaded becomes the active one; when the active scene is unloaded the
// earliest remaining one takes over. A persistent scene that is never unloaded holds what
// lives across scene changes (entities, UI).
//
// The application drives the scenes through FixedUpdateScenes / UpdateScenes /
// LateUpdateScenes / ProcessDestroyed (persistent scene first, then loaded scenes in load
// order), and calls Update once per frame.
class SceneManager {
 public:
  explicit SceneManager(EventPool& events,
                        const ComponentRegistry& registry = ComponentRegistry::Default());
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // A scene already loaded or loading fails at once (failure event).
  void LoadScene(const std::string& sceneAssetName, int priority = 0, std::any userData = {});
  // Unloaded on the next Update (OnDisable / OnDestroy of everything in it). A scene still
  // loading is cancelled. False (logged) when the scene is neither loaded nor loading.
  bool UnloadScene(const std::string& sceneAssetName);

  bool SceneIsLoaded(const std::string& sceneAssetName) const;
  bool SceneIsLoading(const std::string& sceneAssetName) const;
  bool SceneIsUnloading(const std::string& sceneAssetName) const;
  std::vector<std::string> GetLoadedSceneAssetNames() const;
  Scene* GetScene(const std::string& sceneAssetName) const;
  Scene* GetActiveScene() const;
  bool SetActiveScene(const std::string& sceneAssetName);
  Scene& PersistentScene() { return *m_persistent; }

  // The file a scene name stands for; empty when the name leaves the content root.
  static std::filesystem::path ResolveScenePath(const std::string& sceneAssetName);

  // Completes queued unloads, then queued loads (highest priority first).
  void Update();

  void FixedUpdateScenes(float fixedDeltaTime);
  void UpdateScenes(float deltaTime);
  void LateUpdateScenes(float deltaTime);
  void ProcessDestroyed();

 private:
  struct Loaded {
    std::string name;
    std::unique_ptr<Scene> scene;
    bool unloading = false;
  };
  struct PendingLoad {
    std::string name;
    int priority;
    std::any userData;
    float requestedAt;
    bool cancelled = false;
  };

  void CompleteLoad(PendingLoad& request);
  void FireFailure(const std::string& name, const std::string& error, std::any userData);
  const Loaded* FindLoaded(const std::string& name) const;
  template <typename Fn>
  void ForEachScene(Fn&& fn);

  EventPool& m_events;
  const ComponentRegistry& m_registry;
  std::unique_ptr<Scene> m_persistent;
  std::vector<Loaded> m_loaded;
  std::vector<PendingLoad> m_pending;
  std::vector<PendingLoad> m_processing;
  std::string m_activeName;
};

}  // namespace engine
