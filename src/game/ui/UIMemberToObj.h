#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"

namespace game {

// One object a form script finds under `uiNmae`: the object itself, or its component of type
// `uiType` ("Button", "Text", ...; empty for the object).
//   {"uiNmae": "btnClose", "uiObj": {"ref": "close"}, "uiType": "Button"}
struct UIMemberToObj {
  std::string uiNmae;
  engine::ObjectRef<engine::GameObject> uiObj;
  std::string uiType;
};

// Members a script finds together, as the table `combiName`.
struct UICombiMemberToObj {
  std::string combiName;
  std::vector<UIMemberToObj> arrMember;
};

}  // namespace game
