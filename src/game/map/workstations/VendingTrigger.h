#pragma once

#include <functional>
#include <string_view>
#include <utility>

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
  // How the form is opened (form name, area index as user data); the UI layer sets it.
  using FormOpener = std::function<void(std::string_view formName, int areaIndex)>;
  static void SetFormOpener(FormOpener opener) { s_formOpener = std::move(opener); }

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
  static inline FormOpener s_formOpener;
};

}  // namespace game
