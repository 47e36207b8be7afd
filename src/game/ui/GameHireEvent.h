#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

class UGuiFormLua;

// What the hire pop-up's script reads: the free button and its icon, and the form beside this
// holder (found on first use and kept).
class GameHireEvent : public engine::Component {
 public:
  engine::ObjectRef<engine::Button> btnFreeUp;
  engine::ObjectRef<engine::Image> imgFreeUp;

  UGuiFormLua* uiForm();

 private:
  engine::ObjectRef<UGuiFormLua> m_uiForm;
};

}  // namespace game
