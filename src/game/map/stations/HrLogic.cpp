/*
 * Keeps an HR station staffed to its area's hire level. RefreshCarryItemStaff runs when the
 * station is shown and again on each buff upgrade event, and requests the staff still missing.
 * Each new staff member is added to the station's list by a callback, and that list is what the
 * next refresh counts.
 */
#include "game/map/stations/HrLogic.h"

#include "engine/scene/Transform.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/StaffScene.h"

namespace game {

HrLogic::HrLogic() = default;

HrLogic::~HrLogic() {
  Unsubscribe();
}

void HrLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<HrData>(m_entityData);
  if (!entityData) return;
  entityData->carryStaffBirthPos =
      WorkstationScene::Require(*entityData, TransType::CarryStaffBirthPos)->position();
  // Needs the birth position set just above, since new staff are placed from it.
  RefreshCarryItemStaff();
  if (GameEntry::Services().event && m_buffHandler == 0)
    m_buffHandler = GameEntry::Event().Subscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                                 &HrLogic::OnBuffUpgrade);
}

void HrLogic::OnHide(bool isShutdown, const std::any& userData) {
  Unsubscribe();
  MapEntityLogicBase::OnHide(isShutdown, userData);
}

void HrLogic::Unsubscribe() {
  // A zero handler means not subscribed, so OnHide and the destructor can both call this.
  if (m_buffHandler == 0) return;
  if (GameEntry::Services().event)
    GameEntry::Event().Unsubscribe(PlayerDataBuffUpgradeEvent::EventId, m_buffHandler);
  m_buffHandler = 0;
}

int HrLogic::CurrStaffCount() const {
  return entityData ? static_cast<int>(entityData->listCurrStaff.size()) : 0;
}

void HrLogic::RefreshCarryItemStaff() {
  if (!entityData) return;
  const int area = AreaId();
  const int wanted = StaffScene::BuffValue(area, ConfigPB::BuffEffectWorkersHire, 0);
  const int missing = wanted - CurrStaffCount();
  // Staff are only ever added: a level of 3 with 1 present requests 2, while a lower level removes
  // nobody.
  if (missing <= 0) return;
  const std::string asset = StaffScene::AreaAsset(
      area, [](const ConfigPB::AreaInfo& a) { return a.carrystaffpath(); }, "carrying staff");
  engine::ObjectRef<HrLogic> self(this);
  for (int i = 0; i < missing; ++i) {
    StaffScene::ShowCarryItemStaff(
        area, asset, StaffScene::BirthPosition(entityData->carryStaffBirthPos),
        [self](CarryItemStaffEntityLogic* staff) {
          // The station may be gone or without data when the staff member appears, so both are
          // checked first.
          if (self && self->entityData) self->entityData->listCurrStaff.push_back(staff);
        });
  }
}

void HrLogic::OnBuffUpgrade(void*, const engine::GameEventArgs&) {
  RefreshCarryItemStaff();
}

}  // namespace game
