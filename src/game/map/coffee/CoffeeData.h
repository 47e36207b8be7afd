#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"

namespace engine {
class Transform;
}

namespace game {

class CoffeeLogic;

// One coffee cup: where it flies to and then rides, and its flight's progress.
class CoffeeData : public EntityData {
 public:
  static constexpr float kFirstFlyTime = 0.1f;

  using EntityData::EntityData;

  // Makes a record no entity holds any more the record of a new cup, as if just made.
  void Reuse(int entityId) {
    m_Id = entityId;
    m_Position = engine::Vector3(0.0f);
    m_Rotation = engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    attachTransForm = nullptr;
    attachEnd = false;
    currFlyTime = 0.0f;
    allFlytime = kFirstFlyTime;
    startPos = engine::Vector3(0.0f);
    OnCoffeeShow = nullptr;
  }

  engine::ObjectRef<engine::Transform> attachTransForm;
  bool attachEnd = false;
  float currFlyTime = 0.0f;
  float allFlytime = kFirstFlyTime;
  engine::Vector3 startPos{0.0f};
  // Called once when the cup has been shown (the machine files it on its counter).
  std::function<void(CoffeeLogic*)> OnCoffeeShow;
};

}  // namespace game
