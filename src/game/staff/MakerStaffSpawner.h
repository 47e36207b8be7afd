#pragma once

#include <memory>
#include <string>

#include "PbDataTable.pb.h"

namespace engine {
class Transform;
}

namespace game {

class ItemHandlerLogic;
class MakerStaffEntityData;

// Shows the maker staff of an item handler's seats: installed as the handler's seat-staff
// shower, it shows one MakerStaffEntityLogic per seat (the area's MakerStaffPath asset, group
// "Map", priority 0, a new serial id) with a full working stretch of each mode.
class MakerStaffSpawner {
 public:
  static constexpr const char* kGroup = "Map";

  // Makes ItemHandlerLogic show its seats' staff through Show (call once at start-up).
  static void Install();
  static void Uninstall();

  // The record of the staff of one seat. Table times are milliseconds; a value <= 0 turns
  // that mode off (-1).
  static std::shared_ptr<MakerStaffEntityData> BuildData(int entityId, const std::string& asset,
                                                         const ConfigPB::AreaPos& row,
                                                         ItemHandlerLogic* handler, int staffIndex,
                                                         engine::Transform* seat);
  static void Show(ItemHandlerLogic& handler, int staffIndex, engine::Transform* seat);

  // Seconds of a table interval in milliseconds; -1 (off) when it is <= 0.
  static float IntervalSeconds(int milliseconds);
};

}  // namespace game
