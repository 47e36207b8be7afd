#pragma once

#include <vector>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

// Destroys every object of listBevs (how a graph removes behaviours it no longer wants).
// Done at once.
class PlayerGuideActionRemoveBev : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<std::vector<engine::GameObject*>> listBevs;
};

}  // namespace game
