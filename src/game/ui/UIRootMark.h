#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

// An authoring mark on a layout's root: where the layout, its generated member code and its
// generated script live. Removes itself at run time as soon as it is created.
class UIRootMark : public engine::Component {
 public:
  std::string uiPrefabDir;
  std::string codeDir;
  std::string luaDir;

  void Awake() override;
};

}  // namespace game
