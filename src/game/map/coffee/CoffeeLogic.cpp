/*
 * Moves a coffee cup entity through its life: shown at its start position, flown to an attach
 * point, then kept on that point's pose until hidden. The flight state lives in the shared
 * CoffeeData record, which the cup's maker fills before the show. SetTargetAttachTransForm
 * restarts the flight towards a new holder, and LateUpdate advances it or hands over to RideOn
 * once the cup has landed.
 */
#include "game/map/coffee/CoffeeLogic.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/scene/Transform.h"
#include "game/procedure/GameEntry.h"

namespace game {

void CoffeeLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  entityData = std::dynamic_pointer_cast<CoffeeData>(m_EntityData);
  if (!entityData) {
    engine::Log::Error("coffee cup {}: the show data is not a CoffeeData", Id());
    return;
  }
  // Forgets the pose remembered from an earlier ride, so the first ride of this show writes the
  // pose.
  m_ride.valid = false;
  transform()->SetPosition(entityData->Position());
  if (entityData->OnCoffeeShow) entityData->OnCoffeeShow(this);
}

void CoffeeLogic::OnHide(bool isShutdown, const std::any& userData) {
  if (entityData) entityData->OnCoffeeShow = nullptr;
  EntityLogic::OnHide(isShutdown, userData);
}

void CoffeeLogic::LateUpdate(float deltaTime) {
  if (!entityData || !Available()) return;
  CoffeeData& d = *entityData;
  engine::Transform* attach = d.attachTransForm;
  if (!attach) return;
  if (d.attachEnd) {
    RideOn(*attach);
    return;
  }
  // The duration was fixed at the start but the target is read anew, so the cup still lands on
  // time when its holder walks away.
  d.currFlyTime += deltaTime;
  if (d.currFlyTime >= d.allFlytime) {
    d.attachEnd = true;
    transform()->SetPosition(attach->position());
    return;
  }
  const float t = d.allFlytime > 0.0f ? d.currFlyTime / d.allFlytime : 1.0f;
  transform()->SetPosition(d.startPos + (attach->position() - d.startPos) * t);
}

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, which at worst costs one needless
// write.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void CoffeeLogic::RideOn(const engine::Transform& attach) {
  engine::Transform* self = transform();
  const engine::Vector3 pos = attach.position();
  const engine::Quaternion rot = attach.rotation();
  const engine::Transform* parent = self->parent();
  const uint32_t parentVersion = parent ? parent->worldVersion() : 0;
  // A cup on a plate that stands still keeps its pose to the bit; setting it again would only
  // mark the cup moved.
  if (m_ride.valid && m_ride.attach == &attach && m_ride.parent == parent &&
      m_ride.parentVersion == parentVersion && SameBits(m_ride.attachPos, pos) &&
      SameBits(m_ride.attachRot, rot) && SameBits(m_ride.localPos, self->localPosition()) &&
      SameBits(m_ride.localRot, self->localRotation()))
    return;
  self->SetPositionAndRotation(pos, rot);
  m_ride.attach = &attach;
  m_ride.attachPos = pos;
  m_ride.attachRot = rot;
  // Read back after the write, because these are the local values the world pose produced; if
  // something else moves the cup, they differ and it is placed again.
  m_ride.localPos = self->localPosition();
  m_ride.localRot = self->localRotation();
  m_ride.parent = parent;
  m_ride.parentVersion = parent ? parent->worldVersion() : 0;
  m_ride.valid = true;
}

void CoffeeLogic::SetTargetAttachTransForm(engine::Transform* attach) {
  if (!entityData) return;
  m_ride.valid = false;
  CoffeeData& d = *entityData;
  d.startPos = transform()->position();
  d.attachTransForm = attach;
  d.currFlyTime = 0.0f;
  // A cup 5 units away gets 5 / 10 = 0.5 seconds. Without a target the time is 0 and LateUpdate
  // leaves the cup where it is.
  d.allFlytime = attach ? glm::distance(d.startPos, attach->position()) / flySpeed : 0.0f;
  d.attachEnd = false;
}

void CoffeeLogic::DeactivateCup() {
  if (!Available() || !GameEntry::Services().entity) return;
  GameEntry::Entity().HideEntity(this);
}

}  // namespace game
