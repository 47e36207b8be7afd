#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Image;
}

namespace game {

// The coffee upgrade point's pad: standing on it for `totalTime` seconds fills the progress
// and opens "CoffeeUpgrade" (user data 1); leaving empties it, and the form opens again only
// after leaving and coming back.
class CoffeeUpgradeTrigger : public engine::Component {
 public:
  static constexpr const char* kFormName = "CoffeeUpgrade";
  static constexpr int kFormUserData = 1;

  float totalTime = 1.0f;
  float currTime = 0.0f;
  engine::ObjectRef<engine::Image> progressImg;

  void Awake() override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  void SetFill(float amount);
};

}  // namespace game
