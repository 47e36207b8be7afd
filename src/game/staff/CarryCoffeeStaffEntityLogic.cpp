/*
 * Keeps the carried cups in a list that runs parallel to the places collected on show, so the next
 * cup's index is also its place. AddCoffee appends and PopCoffeeLogic takes from the end. A cup
 * can be destroyed while it is listed, so both clear dead references first, while the const
 * CoffeeCount only skips them.
 */
#include "game/staff/CarryCoffeeStaffEntityLogic.h"

#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Transform.h"
#include "game/map/coffee/CoffeeLogic.h"
#include "game/staff/StaffScene.h"

namespace game {

void CarryCoffeeStaffEntityLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  entityData = std::dynamic_pointer_cast<CarryCoffeeStaffEntityData>(m_EntityData);
  if (!entityData) {
    engine::Log::Error("coffee staff {}: the show data is not a CarryCoffeeStaffEntityData",
                       Id());
    return;
  }
  // m_counted ties each increment to one decrement: a repeated show adds nothing, and hiding a
  // member whose show data was rejected takes nothing away.
  if (!m_counted) ++s_shownCount;
  m_counted = true;
  entityData->arrCoffeeAttachTs.clear();
  if (engine::Transform* places = StaffScene::FindDeep(transform(), kCoffeeAttach)) {
    for (int i = 0; i < places->childCount(); ++i)
      entityData->arrCoffeeAttachTs.push_back(places->GetChild(i));
  } else {
    engine::Log::Error("coffee staff {}: no \"{}\" child", Id(), kCoffeeAttach);
  }
  entityData->listCoffeeLogic.reserve(entityData->maxCarryCoffeeCount);
  transform()->SetEulerAngles(engine::Vector3(0.0f, 180.0f, 0.0f));
  // The walk task switches the agent on; until then it must not fight the placement.
  if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
  // Started last, when the cup places are already collected.
  behaviorTree = StaffScene::StartTree(transform(), this);
}

void CarryCoffeeStaffEntityLogic::OnHide(bool isShutdown, const std::any& userData) {
  if (m_counted) --s_shownCount;
  m_counted = false;
  if (behaviorTree) behaviorTree->DisableBehavior();
  EntityLogic::OnHide(isShutdown, userData);
}

void CarryCoffeeStaffEntityLogic::DropDestroyedCups() {
  std::erase_if(entityData->listCoffeeLogic, [](const auto& cup) { return !cup; });
}

int CarryCoffeeStaffEntityLogic::CoffeeCount() const {
  if (!entityData) return 0;
  int n = 0;
  for (const auto& cup : entityData->listCoffeeLogic)
    if (cup) ++n;
  return n;
}

// Dead cups do not use up room: with a limit of 2 and one of two listed cups destroyed, the count
// is 1 and another cup fits.
bool CarryCoffeeStaffEntityLogic::CheckAddCoffee() const {
  return entityData && CoffeeCount() < entityData->maxCarryCoffeeCount;
}

// Does not check the limit itself; CheckAddCoffee is the test to make beforehand.
void CarryCoffeeStaffEntityLogic::AddCoffee(CoffeeLogic* cup) {
  if (!entityData || !cup) return;
  DropDestroyedCups();
  // Taken after the clean-up and before the append: with one cup held, the new one gets place 1. A
  // cup without a place is logged but still carried.
  const size_t place = entityData->listCoffeeLogic.size();
  if (place < entityData->arrCoffeeAttachTs.size())
    cup->SetTargetAttachTransForm(entityData->arrCoffeeAttachTs[place]);
  else
    engine::Log::Error("coffee staff {}: no cup place {}", Id(), place);
  entityData->listCoffeeLogic.push_back(cup);
}

CoffeeLogic* CarryCoffeeStaffEntityLogic::PopCoffeeLogic() {
  if (!entityData) return nullptr;
  DropDestroyedCups();
  if (entityData->listCoffeeLogic.empty()) return nullptr;
  CoffeeLogic* cup = entityData->listCoffeeLogic.back();
  entityData->listCoffeeLogic.pop_back();
  return cup;
}

bool CarryCoffeeStaffEntityLogic::HasCoffee() const {
  return CoffeeCount() > 0;
}

}  // namespace game
