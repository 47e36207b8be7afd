#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

// Asset paths of map-wide effects. Scene component "GlobalEffectResPath":
// { "pathPosUnLockEffect": "Assets/Res/EntityRes/unlock_effects" } (optional).
class GlobalEffectResPath : public engine::Component {
 public:
  static GlobalEffectResPath* instance() { return s_instance; }

  std::string pathPosUnLockEffect = "Assets/Res/EntityRes/unlock_effects";

  void Awake() override { s_instance = this; }
  void OnDestroy() override {
    if (s_instance == this) s_instance = nullptr;
  }

 private:
  static inline GlobalEffectResPath* s_instance = nullptr;
};

}  // namespace game
