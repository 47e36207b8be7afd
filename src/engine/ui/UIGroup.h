#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class UIFormLogic;

// A named stack of open forms with a depth (groups of higher depth draw over lower ones; the
// depth reaches each form's OnDepthChanged). The form opened or refocused last is the current
// one, on top. When `pause` is set the whole group is paused; otherwise a form that pauses
// covered forms pauses every form below it.
class UIGroup {
 public:
  UIGroup(const UIGroup&) = delete;
  UIGroup& operator=(const UIGroup&) = delete;

  const std::string& Name() const { return m_name; }
  int Depth() const { return m_depth; }
  // Tells every form of the group (OnDepthChanged).
  void SetDepth(int depth);
  bool Pause() const { return m_pause; }
  void SetPause(bool pause);

  int UIFormCount() const { return static_cast<int>(m_forms.size()); }
  // The top form, or null.
  UIFormLogic* CurrentUIForm() const { return m_forms.empty() ? nullptr : m_forms.front(); }
  bool HasUIForm(int serialId) const;
  bool HasUIForm(const std::string& assetName) const;
  // Top first.
  void GetAllUIForms(std::vector<UIFormLogic*>& out) const;
  Transform* Root() const;

 private:
  friend class UIManager;

  UIGroup(std::string name, int depth, GameObject* root);

  void AddUIForm(UIFormLogic* form);  // on top
  void RemoveUIForm(UIFormLogic* form);
  void MoveToTop(UIFormLogic* form);
  // Depths, cover and pause of every form, top down; calls only the hooks whose state changed.
  void Refresh();
  void RefreshOnce();

  std::string m_name;
  int m_depth;
  bool m_pause = false;
  GameObject* m_root;
  // Top first. The manager's own table: a form leaves it when it closes or goes.
  std::vector<UIFormLogic*> m_forms;
  std::vector<UIFormLogic*> m_refreshing;
  bool m_inRefresh = false;
  bool m_refreshAgain = false;
};

}  // namespace engine
