#pragma once

#include <any>
#include <memory>

#include "engine/framework/EntityLogic.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"

namespace engine {
class Animator;
}

namespace game {

// Base of every entity logic of the game. On show it takes the user data (a
// std::shared_ptr<EntityData>, or an EntityData* whose owner holds it by a shared_ptr) as its
// record, names its object "[Entity <id>]" and places it at
// the record's position with identity rotation and unit scale. Without a record it logs
// "Entity data is invalid." and stays unconfigured.
class EntityLogic : public engine::EntityLogic {
 public:
  const std::shared_ptr<EntityData>& EntityDataPtr() const { return m_EntityData; }
  // The first animator on the entity's object or below it (looked up once, at init).
  engine::Animator* CachedAnimation() const { return m_CachedAnimation; }

  void OnInit(const std::any& userData) override;
  void OnShow(const std::any& userData) override;
  // The record show user data carries: either form above; null for anything else (a borrowed
  // record no shared_ptr owns included).
  static std::shared_ptr<EntityData> RecordOf(const std::any& userData);

 protected:
  std::shared_ptr<EntityData> m_EntityData;
  engine::ObjectRef<engine::Animator> m_CachedAnimation;
};

}  // namespace game
