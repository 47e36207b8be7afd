#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/rest/RestData.h"

namespace game {

class MakerStaffEntityLogic;

// The rest place of an area's advanced part: seats that lazy maker staff claim while they
// doze and free when the player wakes them.
class RestLogic : public MapEntityLogicBase {
 public:
  EntityType GetEntityType() const override { return EntityType::Rest; }
  // Builds the seats from the mark's RestPosParent children (none when the mark lacks it).
  void OnShow(const std::any& userData) override;

  // Claims the first free seat for `staff` and returns it; null when every seat is taken.
  RestData::RestPosInfo* GetRestPosInfo(MakerStaffEntityLogic* staff);
  // The claimed seat's position, or the zero vector when no seat was free.
  engine::Vector3 GetRestPos(MakerStaffEntityLogic* staff);
  // Frees every seat marked with `staff`.
  void LeaveRestPos(MakerStaffEntityLogic* staff);

  // The first rest place of the area's advanced part in the map registry; null when there is
  // no registry or the area has none shown.
  static RestLogic* FindAreaRest(int areaIndex);
  // Replaces the registry lookup of FindAreaRest (tools and tests that run staff without a map
  // registry); an empty finder restores it.
  using Finder = std::function<RestLogic*(int areaIndex)>;
  static void SetFinder(Finder finder) { s_finder = std::move(finder); }

  std::shared_ptr<RestData> restData;

 private:
  static inline Finder s_finder;
};

}  // namespace game
