#pragma once

#include "engine/scene/Component.h"

namespace engine {

class GameObject;

// Fades and locks a whole UI subtree: the alpha multiplies into everything below, and a group
// that is not interactable (or does not block raycasts) makes every widget below so too. A
// group with ignoreParentGroups stops the groups above it from counting.
//
// Scene / prefab fields, all optional:
//   { "type": "CanvasGroup", "alpha": 1, "interactable": true, "blocksRaycasts": true,
//     "ignoreParentGroups": false }
class CanvasGroup : public Component {
 public:
  float alpha() const { return m_alpha; }
  // Clamped to [0, 1]; not a number counts as 0.
  void SetAlpha(float alpha);
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // What the enabled groups on `object` and above it make of an element there.
  static float EffectiveAlpha(const GameObject& object);
  static bool AllowsInteraction(const GameObject& object);
  static bool AllowsRaycasts(const GameObject& object);

 private:
  float m_alpha = 1.0f;
};

}  // namespace engine
