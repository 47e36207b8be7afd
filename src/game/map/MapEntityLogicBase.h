#pragma once

#include <memory>

#include "game/map/EntityLogic.h"
#include "game/map/EntityType.h"
#include "game/map/MapEntityDataBase.h"

namespace game {

// Base of the logic shown on a map position. After the base show step it takes the record as
// a MapEntityDataBase; the registry files the shown logic under its PosId, AreaId and type.
class MapEntityLogicBase : public EntityLogic {
 public:
  // Alternating tilt of items in output grids (radians).
  static constexpr float rotLeft = -0.0872f;
  static constexpr float rotRight = 0.0872f;

  const std::shared_ptr<MapEntityDataBase>& entityData() const { return m_entityData; }
  int AreaId() const;
  int PosId() const;
  virtual EntityType GetEntityType() const = 0;

  void OnShow(const std::any& userData) override;

 protected:
  std::shared_ptr<MapEntityDataBase> m_entityData;
};

}  // namespace game
