#pragma once

#include <vector>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

// Sets the colour of the UI image on every object of imgs.
// Done at once.
class PlayerGuideActionChangeImgColor : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<std::vector<engine::GameObject*>> imgs;
  engine::bt::Port<engine::Vector4> color{engine::Vector4(1.0f)};
};

}  // namespace game
