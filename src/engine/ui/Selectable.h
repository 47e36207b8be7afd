#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Base of the widgets the pointer works: an interactable flag that the canvas groups above
// can overrule.
class Selectable : public Component {
 public:
  bool interactable = true;

  // Enabled in an active object, interactable, and no canvas group above says otherwise.
  bool IsInteractable() const;
};

}  // namespace engine
