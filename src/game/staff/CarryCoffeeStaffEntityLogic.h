#pragma once

#include <any>
#include <memory>

#include "engine/scene/ObjectRef.h"
#include "game/map/EntityLogic.h"
#include "game/staff/CarryCoffeeStaffEntityData.h"

namespace engine::bt {
class BehaviorTree;
}

namespace game {

class CoffeeLogic;

// The coffee-carrying staff member: its tree fetches cups from the coffee machine of area 1
// (at most two, riding on its cup places) and serves them to maker staff who need coffee.
class CarryCoffeeStaffEntityLogic : public EntityLogic {
 public:
  static constexpr const char* kCoffeeAttach = "coffeeAttachTs";
  static constexpr int kArea = 1;

  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;

  bool CheckAddCoffee() const;
  // The cup flies to the next free cup place and is carried from now on.
  void AddCoffee(CoffeeLogic* cup);
  // Removes and returns the newest cup; null when none is carried.
  CoffeeLogic* PopCoffeeLogic();
  bool HasCoffee() const;
  int CoffeeCount() const;
  int AreaIndex() const { return kArea; }
  // Coffee staff shown right now (the sim's report).
  static int ShownCount() { return s_shownCount; }

  std::shared_ptr<CarryCoffeeStaffEntityData> entityData;
  engine::ObjectRef<engine::bt::BehaviorTree> behaviorTree;

 private:
  void DropDestroyedCups();

  bool m_counted = false;
  static inline int s_shownCount = 0;
};

}  // namespace game
