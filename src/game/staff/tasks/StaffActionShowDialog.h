#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include <string>

namespace game {

class EntityLogic;

// Succeeds at once and shows nothing; its fields are kept for the tree files that set them.
class StaffActionShowDialog : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<int> moduleType{0};
  engine::bt::Port<std::string> dialog;
};

}  // namespace game
