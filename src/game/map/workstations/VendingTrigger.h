#pragma once

#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Image;
}

namespace game {

// A vending machine's upgrade point: staying totalTime seconds opens the form
// "VendingUpgrade" for areaIndex, once per visit.
class VendingTrigger : public engine::Component {
 public:
  static constexpr std::string_view kFormName = "VendingUpgrade";

  int areaIndex = 0;
  float totalTime = 1.0f;
  float currTime = 0.0f;
  engine::ObjectRef<engine::Image> progressImg;

  // Hidden until its vending machine is shown.
  void Awake() override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  void SetFill(float amount);
};

}  // namespace game
