/*
 * Takes the record out of the show user data and sets up the entity's object from it. OnInit
 * caches the animator, and OnShow replaces the record on each show, so a reused entity carries no
 * old one.
 */
#include "game/map/EntityLogic.h"

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace game {

void EntityLogic::OnInit(const std::any& userData) {
  engine::EntityLogic::OnInit(userData);
  m_CachedAnimation = GetComponentInChildren<engine::Animator>(true);
}

std::shared_ptr<EntityData> EntityLogic::RecordOf(const std::any& userData) {
  if (const auto* shared = std::any_cast<std::shared_ptr<EntityData>>(&userData)) return *shared;
  // weak_from_this yields an empty pointer when no shared_ptr owns the record, so lock gives null
  // instead of a second owner.
  if (const auto* borrowed = std::any_cast<EntityData*>(&userData))
    return *borrowed ? (*borrowed)->weak_from_this().lock() : nullptr;
  return nullptr;
}

void EntityLogic::OnShow(const std::any& userData) {
  engine::EntityLogic::OnShow(userData);
  m_EntityData = RecordOf(userData);
  if (!m_EntityData) {
    engine::Log::Error("Entity data is invalid.");
    return;
  }
  gameObject()->SetName(engine::Format("[Entity {0}]", m_EntityData->Id()));
  engine::Transform* t = transform();
  t->SetLocalPosition(m_EntityData->Position());
  t->SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  t->SetLocalScale(engine::Vector3(1.0f));
}

}  // namespace game
