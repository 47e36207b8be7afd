#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"

namespace game {

// An authoring mark: which objects of a layout a form binds for its script. The member lists of
// the form are written from these marks when a layout is made; at run time the mark removes
// itself as soon as it is created.
class UIMemberMark : public engine::Component {
 public:
  enum class QuantityMode { Single = 0, Multiple = 1 };
  struct MemberInfo {
    engine::ObjectRef<engine::GameObject> memberObj;
    std::string memberName;
  };

  QuantityMode quantityMode = QuantityMode::Single;
  MemberInfo singleMemberInfo;
  std::vector<MemberInfo> multipleMemberInfo;
  bool bUseGroup = false;
  std::string groupName;

  void Awake() override;
};

}  // namespace game
