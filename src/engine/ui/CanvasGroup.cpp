#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Calls fn on every enabled group from `object` up, stopping after one that ignores its
// parents; fn returns false to stop early. Walks components in place: no allocation.
template <typename Fn>
void ForEachGroupUp(const GameObject& object, Fn&& fn) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (int i = 0; i < o->componentCount(); ++i) {
      auto* group = ComponentCast<const CanvasGroup>(o->GetComponentAt(i));
      if (!group || !group->enabled()) continue;
      if (!fn(*group)) return;
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
  m_alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float alpha = 1.0f;
  ForEachGroupUp(object, [&](const CanvasGroup& g) {
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  bool allowed = true;
  ForEachGroupUp(object, [&](const CanvasGroup& g) {
    allowed = g.interactable;
    return allowed;
  });
  return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
  bool allowed = true;
  ForEachGroupUp(object, [&](const CanvasGroup& g) {
    allowed = g.blocksRaycasts;
    return allowed;
  });
  return allowed;
}

}  // namespace engine
