#pragma once

#include <string>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Opens the form named uiName with data as its user data.
// Done at once.
class PlayerGuideActionOpenUI : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<std::string> uiName;
  engine::bt::Port<int> data;
};

}  // namespace game
