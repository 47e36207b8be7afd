#pragma once

#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PrefabCache.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIGroup.h"

namespace engine {

class EventPool;
class GameObject;
class Prefab;
class Scene;
class TweenManager;

// Opens and closes UI forms: form layouts (JSON widget trees in the scene format, one root
// object that carries a UIFormLogic) instantiated like prefabs into named groups with depths,
// in one scene that outlives the manager (the application passes its persistent scene).
//
// OpenUIForm returns a new serial id (never reused) and only queues the request; the next
// Update completes it, highest priority first: the layout "<asset path>" is loaded (through
// Paths::ResolveAsset, ".json" added when the name has no extension; loaded layouts are
// cached), instantiated under the group's root, or a cached closed instance of the same asset is
// taken back (its logic keeps its state and gets no second OnInit). Then OnInit (first open
// only), activation, OnOpen, the group's refresh (OnDepthChanged, cover and pause of the forms
// below) and OpenUIFormSuccessEventArgs, fired queued. An unknown group, a missing or broken
// layout, or a layout without a UIFormLogic on its root fires OpenUIFormFailureEventArgs
// instead. The manager itself opens a form as often as it is asked; keeping a form single is
// the caller's choice (IsLoadingUIForm / HasUIForm by asset path).
//
// CloseUIForm is immediate: OnClose, the object deactivated and cached (at most
// InstanceCapacity closed instances; more destroys the longest cached), the group refreshed,
// CloseUIFormCompleteEventArgs fired queued. Closing a form that is still loading cancels the
// open without any event.
class UIManager {
 public:
  static constexpr int kDefaultInstanceCapacity = 16;

  // `tweens` plays the forms' Show and Hide states (null: they complete at once).
  UIManager(EventPool& events, Scene& scene, TweenManager* tweens = nullptr,
            const ComponentRegistry& registry = ComponentRegistry::Default());
  ~UIManager();
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // False (logged) when the name is empty or taken.
  bool AddUIGroup(const std::string& uiGroupName, int depth = 0);
  bool HasUIGroup(const std::string& uiGroupName) const;
  UIGroup* GetUIGroup(const std::string& uiGroupName) const;
  int UIGroupCount() const { return static_cast<int>(m_groups.size()); }

  int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName,
                 int priority = 0, bool pauseCoveredUIForm = false, std::any userData = {});
  bool IsLoadingUIForm(int serialId) const;
  bool IsLoadingUIForm(const std::string& uiFormAssetName) const;
  bool HasUIForm(int serialId) const;
  bool HasUIForm(const std::string& uiFormAssetName) const;
  UIFormLogic* GetUIForm(int serialId) const;
  // The first open form of that asset, or null.
  UIFormLogic* GetUIForm(const std::string& uiFormAssetName) const;
  // Open forms in open order.
  void GetAllLoadedUIForms(std::vector<UIFormLogic*>& out) const;
  int LoadedUIFormCount() const { return static_cast<int>(m_open.size()); }

  // Builds one closed instance of the form (none when one is cached already) ahead of its
  // first open, at a quiet moment: the
  // layout is loaded and instantiated into the instance cache, inactive and not initialised.
  // The next open of that asset takes it back and runs OnInit then, as for a new instance, so
  // opening mid-game neither parses nor builds the layout. False (and `error` set) when the
  // layout cannot be loaded or has no form logic. The cache keeps InstanceCapacity instances
  // (longest cached dropped first): the caller raises it for what it preloads.
  bool PreloadUIForm(const std::string& uiFormAssetName, std::string& error);

  // A serial id that is neither open nor loading is logged and ignored.
  void CloseUIForm(int serialId, std::any userData = {});
  void CloseUIForm(UIFormLogic* uiForm, std::any userData = {});
  void CloseAllLoadedUIForms(std::any userData = {});
  void CloseAllLoadingUIForms();
  // Brings an open form to the top of its group (OnRefocus, then the group's refresh).
  void RefocusUIForm(UIFormLogic* uiForm, std::any userData = {});

  int InstanceCapacity() const { return m_capacity; }
  void SetInstanceCapacity(int capacity);
  int CachedInstanceCount() const { return static_cast<int>(m_cache.size()); }
  // A closed instance of the form kept in the cache (a preloaded one, say), or null.
  const UIFormLogic* CachedUIForm(const std::string& uiFormAssetName) const;

  // Completes queued opens, then OnUpdate of every open form that is not paused. Once per frame.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Closes everything (OnClose with isShutdown), drops queued opens and destroys every
  // instance and group root. Also run by the destructor.
  void Shutdown();

  TweenManager* Tweens() const { return m_tweens; }
  Scene& FormScene() const { return m_scene; }

 private:
  friend class UIFormLogic;

  struct PendingOpen {
    int serialId;
    std::string assetName;
    std::string groupName;
    int priority;
    bool pauseCovered;
    std::any userData;
    float requestedAt;
    bool cancelled = false;
  };

  void CompleteOpen(PendingOpen& request);
  UIFormLogic* Instantiate(const PendingOpen& request, UIGroup& group, std::string& error);
  UIFormLogic* Build(const std::string& assetName, Transform* parent, std::string& error);
  Transform* CacheRoot();
  UIFormLogic* TakeCached(const std::string& assetName);
  void Cache(UIFormLogic* form);
  void TrimCache(int count);
  void CloseLogic(UIFormLogic* form, bool isShutdown, const std::any& userData);
  void FireFailure(const PendingOpen& request, const std::string& error);
  // A form's object was destroyed by someone else: drop it from every table.
  void Forget(UIFormLogic* form);

  EventPool& m_events;
  Scene& m_scene;
  TweenManager* m_tweens;
  const ComponentRegistry& m_registry;
  GameObject* m_root = nullptr;
  GameObject* m_cacheRoot = nullptr;
  std::vector<std::unique_ptr<UIGroup>> m_groups;
  std::vector<UIFormLogic*> m_open;   // open order; the manager's own table, as the groups'
  std::vector<UIFormLogic*> m_cache;  // longest cached first
  std::vector<PendingOpen> m_pending;
  std::vector<PendingOpen> m_processing;
  std::unordered_map<int, std::string> m_loading;  // serial id -> asset
  PrefabCache m_layouts;
  std::vector<UIFormLogic*> m_updating;
  int m_serial = 0;
  int m_capacity = kDefaultInstanceCapacity;
};

}  // namespace engine
