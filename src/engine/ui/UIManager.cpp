/*
 * Turns queued open requests into live forms and moves each instance between the open table, its
 * group and the cache of closed instances. OpenUIForm only queues, Update completes the queue and
 * then updates the open forms, and CloseLogic sends a form back to the cache, where TrimCache
 * destroys the surplus. Form hooks may call back into the manager at nearly every step, so tables
 * and flags are changed before a hook runs and checked again after it. A group has to be added
 * before a form can be opened in it.
 */
#include "engine/ui/UIManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrioritySort.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CloseUIFormCompleteEventArgs.h"
#include "engine/ui/OpenUIFormFailureEventArgs.h"
#include "engine/ui/OpenUIFormSuccessEventArgs.h"

namespace engine {
namespace {

bool Contains(const std::vector<UIFormLogic*>& list, const UIFormLogic* form) {
  return std::find(list.begin(), list.end(), form) != list.end();
}

// Does nothing when the form is not in the list; Forget relies on this, as a form need not be in
// both tables it clears.
void Erase(std::vector<UIFormLogic*>& list, const UIFormLogic* form) {
  list.erase(std::remove(list.begin(), list.end(), form), list.end());
}

}  // namespace

UIManager::UIManager(EventPool& events, Scene& scene, TweenManager* tweens,
                     const ComponentRegistry& registry)
    : m_events(events),
      m_scene(scene),
      m_tweens(tweens),
      m_registry(registry),
      m_layouts(registry, "a form layout") {}

// Shutdown destroys objects in the scene, so the scene must still exist at this point.
UIManager::~UIManager() {
  Shutdown();
}

// ---- groups ---------------------------------------------------------------------------------

bool UIManager::AddUIGroup(const std::string& uiGroupName, int depth) {
  if (uiGroupName.empty() || HasUIGroup(uiGroupName)) {
    Log::EngineError("AddUIGroup: group name '{}' is empty or already used", uiGroupName);
    return false;
  }
  // Shared with CacheRoot; whichever needs the root first creates it.
  if (!m_root) m_root = m_scene.CreateGameObject("UI Form Instances");
  GameObject* root = m_scene.CreateGameObject("UI Group - " + uiGroupName, m_root->transform());
  // Held by pointer so that a group keeps its address when the vector grows; open forms point to
  // their group.
  m_groups.push_back(std::unique_ptr<UIGroup>(new UIGroup(uiGroupName, depth, root)));
  return true;
}

bool UIManager::HasUIGroup(const std::string& uiGroupName) const {
  return GetUIGroup(uiGroupName) != nullptr;
}

UIGroup* UIManager::GetUIGroup(const std::string& uiGroupName) const {
  for (const auto& g : m_groups)
    if (g->Name() == uiGroupName) return g.get();
  return nullptr;
}

// ---- open -----------------------------------------------------------------------------------

int UIManager::OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName,
                          int priority, bool pauseCoveredUIForm, std::any userData) {
  // The serial goes up even for a request that fails at once, so the failure event carries the
  // same id the caller gets back.
  PendingOpen request{++m_serial,
                      uiFormAssetName,
                      uiGroupName,
                      priority,
                      pauseCoveredUIForm,
                      std::move(userData),
                      Time::realtimeSinceStartup()};
  if (uiFormAssetName.empty()) {
    FireFailure(request, "the form asset name is empty");
  } else if (!HasUIGroup(uiGroupName)) {
    FireFailure(request, "UI group '" + uiGroupName + "' does not exist");
  } else {
    // From here until completion or cancellation the id counts as loading, which is what
    // IsLoadingUIForm and CloseUIForm look at.
    m_loading.emplace(request.serialId, uiFormAssetName);
    m_pending.push_back(std::move(request));
  }
  return m_serial;
}

UIFormLogic* UIManager::Instantiate(const PendingOpen& request, UIGroup& group,
                                    std::string& error) {
  if (UIFormLogic* cached = TakeCached(request.assetName)) {
    cached->transform()->SetParent(group.Root(), false);
    return cached;
  }
  return Build(request.assetName, group.Root(), error);
}

UIFormLogic* UIManager::Build(const std::string& assetName, Transform* parent, std::string& error) {
  const Prefab* layout = m_layouts.Load(assetName, error);
  if (!layout) return nullptr;
  GameObject* object = m_scene.Instantiate(*layout, parent);
  if (!object) {
    error = "could not instantiate '" + assetName + "'";
    return nullptr;
  }
  auto* logic = object->GetComponent<UIFormLogic>();
  if (!logic) {
    // The object is already in the scene, so it has to be destroyed when it turns out not to be a
    // form.
    Scene::Destroy(object);
    error = "the layout's root object has no form logic (a UIFormLogic component)";
    return nullptr;
  }
  logic->m_assetName = assetName;
  logic->m_manager = this;
  // Taken right after instantiation, before any hook or state change can alter the scale.
  logic->m_restScale = logic->transform()->localScale();
  return logic;
}

void UIManager::CompleteOpen(PendingOpen& request) {
  // Removed before any hook runs, so that closing this id from OnOpen finds an open form and does
  // not just cancel a request.
  m_loading.erase(request.serialId);
  // The group was there when the request was queued, and only Shutdown removes groups, emptying
  // the queue as well.
  UIGroup* group = GetUIGroup(request.groupName);
  std::string error;
  UIFormLogic* logic = Instantiate(request, *group, error);
  if (!logic) {
    FireFailure(request, error);
    return;
  }
  // A cached instance still carries the flags and id of its last use, so all are set anew.
  // Registering the form before its hooks lets them find or close it by id.
  logic->m_serialId = request.serialId;
  logic->m_group = group;
  logic->m_pauseCovered = request.pauseCovered;
  logic->m_depthApplied = false;
  logic->m_paused = false;
  logic->m_covered = false;
  logic->m_open = true;
  m_open.push_back(logic);
  group->AddUIForm(logic);

  // Stays set while the instance is cached, so a reopened form skips OnInit, while a preloaded one
  // gets it on its first open.
  if (!logic->m_initialized) {
    logic->m_initialized = true;
    logic->OnInit(request.userData);
  }
  logic->gameObject()->SetActive(true);
  logic->OnOpen(request.userData);
  // The id is compared as well, because an instance that was closed and then taken back for
  // another request would be open again under a new id.
  if (!logic->m_open || logic->m_serialId != request.serialId) return;  // closed in OnOpen
  group->Refresh();
  // The refresh can run form code too, so the form may have been closed here; then no success
  // event is fired.
  if (!logic->m_open || logic->m_serialId != request.serialId) return;

  auto* e = OpenUIFormSuccessEventArgs::Create();
  e->uiForm = logic;
  e->serialId = request.serialId;
  e->uiFormAssetName = request.assetName;
  // Includes the wait in the queue: requested at 10.0 and completed at 10.25 gives 0.25.
  e->duration = Time::realtimeSinceStartup() - request.requestedAt;
  e->userData = std::move(request.userData);
  m_events.Fire(this, e);
}

void UIManager::FireFailure(const PendingOpen& request, const std::string& error) {
  Log::EngineError("OpenUIForm {} '{}' in group '{}' failed: {}", request.serialId,
                   request.assetName, request.groupName, error);
  auto* e = OpenUIFormFailureEventArgs::Create();
  e->serialId = request.serialId;
  e->uiFormAssetName = request.assetName;
  e->uiGroupName = request.groupName;
  e->pauseCoveredUIForm = request.pauseCovered;
  e->errorMessage = error;
  e->userData = request.userData;
  m_events.Fire(this, e);
}

// ---- cache ----------------------------------------------------------------------------------

UIFormLogic* UIManager::TakeCached(const std::string& assetName) {
  // Searches from the most recently cached instance, leaving the oldest to be trimmed.
  for (auto it = m_cache.rbegin(); it != m_cache.rend(); ++it) {
    UIFormLogic* form = *it;
    if (form->m_assetName != assetName || form->IsDestroyed()) continue;
    // A reverse iterator's base is one element further on, hence the step: for a match at index 1,
    // it.base() is index 2 and std::next(it).base() is index 1.
    m_cache.erase(std::next(it).base());
    return form;
  }
  return nullptr;
}

bool UIManager::PreloadUIForm(const std::string& uiFormAssetName, std::string& error) {
  if (uiFormAssetName.empty()) {
    error = "the form asset name is empty";
    return false;
  }
  for (const UIFormLogic* cached : m_cache)
    if (cached->m_assetName == uiFormAssetName && !cached->IsDestroyed()) return true;
  // Built under the inactive cache root: Awake now, OnEnable when it first opens.
  UIFormLogic* logic = Build(uiFormAssetName, CacheRoot(), error);
  if (!logic) {
    Log::EngineError("PreloadUIForm '{}' failed: {}", uiFormAssetName, error);
    return false;
  }
  m_cache.push_back(logic);
  TrimCache(m_capacity);
  return true;
}

const UIFormLogic* UIManager::CachedUIForm(const std::string& uiFormAssetName) const {
  for (const UIFormLogic* cached : m_cache)
    if (cached->m_assetName == uiFormAssetName && !cached->IsDestroyed()) return cached;
  return nullptr;
}

Transform* UIManager::CacheRoot() {
  if (!m_cacheRoot) {
    if (!m_root) m_root = m_scene.CreateGameObject("UI Form Instances");
    m_cacheRoot = m_scene.CreateGameObject("UI Form Cache", m_root->transform());
    // Whatever is parented here becomes inactive in the hierarchy, whatever its own active flag
    // says.
    m_cacheRoot->SetActive(false);
  }
  return m_cacheRoot->transform();
}

// With capacity 0 the trim destroys this very form, so callers must not rely on it afterwards.
void UIManager::Cache(UIFormLogic* form) {
  form->transform()->SetParent(CacheRoot(), false);
  m_cache.push_back(form);
  TrimCache(m_capacity);
}

void UIManager::TrimCache(int count) {
  // Drops from the front, the longest cached: with capacity 16, a 17th instance pushes out the
  // first.
  while (static_cast<int>(m_cache.size()) > std::max(0, count)) {
    UIFormLogic* oldest = m_cache.front();
    m_cache.erase(m_cache.begin());
    oldest->m_manager = nullptr;  // no longer ours: its OnDestroy needs no bookkeeping
    Scene::Destroy(oldest->gameObject());
  }
}

void UIManager::SetInstanceCapacity(int capacity) {
  // A negative capacity counts as 0, and a lower one takes effect at once.
  m_capacity = std::max(0, capacity);
  TrimCache(m_capacity);
}

// ---- close ----------------------------------------------------------------------------------

void UIManager::CloseUIForm(int serialId, std::any userData) {
  // Requests are marked and not erased, because this may be called from a hook while Update is
  // walking m_processing by index. Update skips the marked ones.
  if (m_loading.erase(serialId)) {
    for (auto* list : {&m_pending, &m_processing})
      for (PendingOpen& p : *list)
        if (p.serialId == serialId) p.cancelled = true;
    return;
  }
  UIFormLogic* form = GetUIForm(serialId);
  if (!form) {
    Log::EngineError("CloseUIForm: no form with serial id {}", serialId);
    return;
  }
  CloseLogic(form, false, userData);
}

void UIManager::CloseUIForm(UIFormLogic* uiForm, std::any userData) {
  // Only compares pointers, so a form that is no longer open is turned away without being read.
  if (!uiForm || !Contains(m_open, uiForm)) {
    Log::EngineError("CloseUIForm: the form is not open");
    return;
  }
  CloseLogic(uiForm, false, userData);
}

// Shared by every way of closing. In a shutdown the instance is destroyed outright, with no
// caching, no group refresh and no event.
void UIManager::CloseLogic(UIFormLogic* form, bool isShutdown, const std::any& userData) {
  UIGroup* group = form->m_group;
  // Unregistered first, so that a close from inside OnClose finds nothing to close twice.
  Erase(m_open, form);
  group->RemoveUIForm(form);
  form->m_open = false;
  form->ResetState();
  form->OnClose(isShutdown, userData);
  form->m_paused = false;
  form->m_covered = false;
  form->gameObject()->SetActive(false);
  if (isShutdown) {
    // Cut loose before destruction, so that the form does not report back to the manager while it
    // is being taken apart.
    form->m_manager = nullptr;
    Scene::Destroy(form->gameObject());
    return;
  }
  // Copied before caching, since Cache may destroy the form.
  const int serialId = form->m_serialId;
  const std::string assetName = form->m_assetName;
  Cache(form);
  group->Refresh();

  auto* e = CloseUIFormCompleteEventArgs::Create();
  e->serialId = serialId;
  e->uiFormAssetName = assetName;
  e->uiGroupName = group->Name();
  e->userData = userData;
  m_events.Fire(this, e);
}

// Closes the newest first and looks at the table anew each time, because OnClose may close further
// forms. An open requested there is only queued, so the loop ends.
void UIManager::CloseAllLoadedUIForms(std::any userData) {
  while (!m_open.empty()) CloseLogic(m_open.back(), false, userData);
}

void UIManager::CloseAllLoadingUIForms() {
  m_loading.clear();
  for (auto* list : {&m_pending, &m_processing})
    for (PendingOpen& p : *list) p.cancelled = true;
}

void UIManager::RefocusUIForm(UIFormLogic* uiForm, std::any userData) {
  if (!uiForm || !Contains(m_open, uiForm)) {
    Log::EngineError("RefocusUIForm: the form is not open");
    return;
  }
  // Kept in a local because OnRefocus may close the form, and the group still needs its refresh.
  UIGroup* group = uiForm->m_group;
  group->MoveToTop(uiForm);
  uiForm->OnRefocus(userData);
  group->Refresh();
}

void UIManager::Forget(UIFormLogic* form) {
  Erase(m_open, form);
  Erase(m_cache, form);
  // Replaced by null and not erased, so that the indices of a running update loop stay valid;
  // Update skips null entries.
  std::replace(m_updating.begin(), m_updating.end(), form, static_cast<UIFormLogic*>(nullptr));
  if (form->m_group) {
    // A closed form keeps its m_group, so a cached one gets here too. It has already left the
    // group, which then needs no refresh.
    const bool wasIn = Contains(form->m_group->m_forms, form);
    form->m_group->RemoveUIForm(form);
    form->m_open = false;
    if (wasIn) form->m_group->Refresh();
  }
  form->m_manager = nullptr;
}

// ---- queries --------------------------------------------------------------------------------

bool UIManager::IsLoadingUIForm(int serialId) const {
  return m_loading.count(serialId) > 0;
}

bool UIManager::IsLoadingUIForm(const std::string& uiFormAssetName) const {
  return std::any_of(m_loading.begin(), m_loading.end(),
                     [&](const auto& entry) { return entry.second == uiFormAssetName; });
}

bool UIManager::HasUIForm(int serialId) const {
  return GetUIForm(serialId) != nullptr;
}

bool UIManager::HasUIForm(const std::string& uiFormAssetName) const {
  return GetUIForm(uiFormAssetName) != nullptr;
}

// Looks at open forms only; a closed instance in the cache is not found.
UIFormLogic* UIManager::GetUIForm(int serialId) const {
  for (UIFormLogic* f : m_open)
    if (f->m_serialId == serialId) return f;
  return nullptr;
}

UIFormLogic* UIManager::GetUIForm(const std::string& uiFormAssetName) const {
  for (UIFormLogic* f : m_open)
    if (f->m_assetName == uiFormAssetName) return f;
  return nullptr;
}

void UIManager::GetAllLoadedUIForms(std::vector<UIFormLogic*>& out) const {
  // Appends to `out` without clearing it.
  out.insert(out.end(), m_open.begin(), m_open.end());
}

// ---- frame ----------------------------------------------------------------------------------

void UIManager::Update(float elapseSeconds, float realElapseSeconds) {
  if (!m_pending.empty()) {
    // Opens requested from inside these completions wait for the next frame.
    m_processing.swap(m_pending);
    // Stable, so equal priorities keep their request order: ids 1, 2, 3 with priorities 0, 5, 0
    // complete as 2, 1, 3.
    StableSortByPriority(m_processing.begin(), m_processing.end());
    for (size_t i = 0; i < m_processing.size(); ++i)
      if (!m_processing[i].cancelled) CompleteOpen(m_processing[i]);
    m_processing.clear();
  }

  // A form closed by an earlier form's update is skipped; one opened waits for the next frame.
  m_updating.assign(m_open.begin(), m_open.end());
  for (size_t i = 0; i < m_updating.size(); ++i) {
    UIFormLogic* form = m_updating[i];
    // The flags are read just before each call, so a form paused by an earlier form's OnUpdate is
    // already skipped in this frame.
    if (form && form->m_open && !form->m_paused) form->OnUpdate(elapseSeconds, realElapseSeconds);
  }
  m_updating.clear();
}

// The order matters: forms are closed while their groups still exist, and the cache is emptied
// before the root above it is destroyed. Afterwards all tables are empty and the roots null, so a
// second call, such as the destructor's, finds nothing to do. The serial counter carries on, so
// ids stay unique.
void UIManager::Shutdown() {
  m_pending.clear();
  m_processing.clear();
  m_loading.clear();
  while (!m_open.empty()) CloseLogic(m_open.back(), true, {});
  TrimCache(0);
  if (m_root) Scene::Destroy(m_root);
  m_root = nullptr;
  m_cacheRoot = nullptr;
  m_groups.clear();
  m_layouts.Clear();
}

}  // namespace engine
