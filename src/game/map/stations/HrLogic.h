#pragma once

#include <any>
#include <memory>

#include "engine/framework/EventPool.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/stations/HrData.h"

namespace engine {
class GameEventArgs;
}

namespace game {

// Keeps the number of carrying staff of its area up to the hiring upgrade's value, spawning
// the missing ones at its birth point. Staff are never removed.
class HrLogic : public MapEntityLogicBase {
 public:
  HrLogic();
  ~HrLogic() override;

  EntityType GetEntityType() const override { return EntityType::Hr; }
  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;

  // Shows W - n staff, W the hiring value and n the staff shown so far.
  void RefreshCarryItemStaff();
  int CurrStaffCount() const;

  std::shared_ptr<HrData> entityData;

 private:
  void OnBuffUpgrade(void* sender, const engine::GameEventArgs& e);
  void Unsubscribe();

  engine::EventPool::HandlerId m_buffHandler = 0;
};

}  // namespace game
