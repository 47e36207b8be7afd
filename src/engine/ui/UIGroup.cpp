/*
 * Keeps a stack of forms, top first, and works out each one's depth, cover and pause state from
 * its place in it. Adding, removing and moving forms change the list alone; the hooks run when
 * Refresh is called afterwards, while SetDepth and SetPause refresh by themselves. The state last
 * told to a form is kept in the form, so a pass calls just the hooks whose state changed.
 */
#include "engine/ui/UIGroup.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/UIFormLogic.h"

namespace engine {

UIGroup::UIGroup(std::string name, int depth, GameObject* root)
    : m_name(std::move(name)), m_depth(depth), m_root(root) {}

void UIGroup::SetDepth(int depth) {
  if (depth == m_depth) return;
  m_depth = depth;
  Refresh();
}

void UIGroup::SetPause(bool pause) {
  if (pause == m_pause) return;
  m_pause = pause;
  Refresh();
}

bool UIGroup::HasUIForm(int serialId) const {
  return std::any_of(m_forms.begin(), m_forms.end(),
                     [&](const UIFormLogic* f) { return f->SerialId() == serialId; });
}

bool UIGroup::HasUIForm(const std::string& assetName) const {
  return std::any_of(m_forms.begin(), m_forms.end(),
                     [&](const UIFormLogic* f) { return f->UIFormAssetName() == assetName; });
}

void UIGroup::GetAllUIForms(std::vector<UIFormLogic*>& out) const {
  out.insert(out.end(), m_forms.begin(), m_forms.end());
}

Transform* UIGroup::Root() const {
  return m_root->transform();
}

void UIGroup::AddUIForm(UIFormLogic* form) {
  m_forms.insert(m_forms.begin(), form);
}

void UIGroup::RemoveUIForm(UIFormLogic* form) {
  m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
}

void UIGroup::MoveToTop(UIFormLogic* form) {
  // Removed first so that the form is not listed twice.
  RemoveUIForm(form);
  AddUIForm(form);
}

void UIGroup::Refresh() {
  // A hook that opens or closes a form asks for another pass, run once this one is over.
  if (m_inRefresh) {
    m_refreshAgain = true;
    return;
  }
  m_inRefresh = true;
  do {
    // Cleared before the pass so that a request made during it is kept.
    m_refreshAgain = false;
    RefreshOnce();
  } while (m_refreshAgain);
  m_inRefresh = false;
}

void UIGroup::RefreshOnce() {
  // Walks a copy and skips the forms that left meanwhile.
  m_refreshing.assign(m_forms.begin(), m_forms.end());
  // A paused group treats even its top form as covered and paused.
  bool pause = m_pause;
  bool cover = false;
  // Depth counts down from the top: of three forms the top gets 3 and the bottom 1.
  int depth = static_cast<int>(m_refreshing.size());
  for (UIFormLogic* form : m_refreshing) {
    if (std::find(m_forms.begin(), m_forms.end(), form) == m_forms.end()) continue;
    if (!form->m_depthApplied || form->m_depthInGroup != depth ||
        form->m_appliedGroupDepth != m_depth) {
      // Recorded before the hook runs, so the hook reads the new depth.
      form->m_depthApplied = true;
      form->m_depthInGroup = depth;
      form->m_appliedGroupDepth = m_depth;
      form->OnDepthChanged(m_depth, depth);
    }
    --depth;
    if (pause) {
      if (!form->m_covered) {
        form->m_covered = true;
        form->OnCover();
      }
      if (!form->m_paused) {
        form->m_paused = true;
        form->OnPause();
      }
      continue;
    }
    if (form->m_paused) {
      form->m_paused = false;
      form->OnResume();
    }
    if (cover && !form->m_covered) {
      form->m_covered = true;
      form->OnCover();
    } else if (!cover && form->m_covered) {
      form->m_covered = false;
      form->OnReveal();
    }
    // Takes effect from the next form down; this one keeps running.
    if (form->m_pauseCovered) pause = true;
    cover = true;
  }
}

}  // namespace engine
