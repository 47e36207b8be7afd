#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
namespace bt {
class BehaviorTree;
}
}  // namespace engine

namespace game {

class CarryItemStaffEntityLogic;
class EntityLogic;

// What the hired staff and the posts that hire them share: named children, buff values, the
// area's staff assets and the show requests.
class StaffScene {
 public:
  static constexpr const char* kGroup = "Map";

  // A descendant by name, depth first; null when absent.
  static engine::Transform* FindDeep(engine::Transform* root, std::string_view name);
  // The area's active buff value of the type; `fallback` (and an error logged) when the table
  // has none.
  static int BuffValue(int areaIndex, ConfigPB::BuffEffectType type, int fallback);
  // A birth point with a random offset of 0 to 1 in x and z, on the ground.
  static engine::Vector3 BirthPosition(const engine::Vector3& birthPos);
  // The area's asset path picked by `field`; empty (and an error logged) when the area has none.
  static std::string AreaAsset(int areaIndex, std::string (*field)(const ConfigPB::AreaInfo&),
                               const char* what);
  // Shows a carrying staff member of the area at `position` (group "Map", priority 0, a new
  // serial id). Returns the id, or 0 when nothing could be shown.
  static int ShowCarryItemStaff(int areaIndex, const std::string& asset,
                                const engine::Vector3& position,
                                std::function<void(CarryItemStaffEntityLogic*)> onShowComplete);
  // Sets "sharedSelfEntityLogic" of the tree on the object to `self` and enables it.
  static engine::bt::BehaviorTree* StartTree(engine::Transform* root, EntityLogic* self);
};

}  // namespace game
