#pragma once

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "game/map/TransType.h"
#include "game/player/ItemPosRotInfo.h"

namespace engine {
class Transform;
}

namespace game {

class AreaItemRenderData;
class MapEntityDataBase;

// Helpers the workstations share for their marks' sub-points and their drawn items.
class WorkstationScene {
 public:
  // The sub-point; a mark that lacks it is a content fault: throws std::runtime_error naming
  // the position and the sub-point.
  static engine::Transform* Require(const MapEntityDataBase& data, TransType type);
  // The sub-point or null.
  static engine::Transform* Find(const MapEntityDataBase& data, TransType type);
  static void SetShown(engine::Transform* ts, bool shown);
  static bool IsShown(const engine::Transform* ts);
  // A new pooled record drawn in the area's renderer at `start` (handle 0 without drawing),
  // initialised to fly from `start` to `target`.
  static AreaItemRenderData* NewItem(int area, ConfigPB::ItemType type, const ItemPosRotInfo& start,
                                     const ItemPosRotInfo& target);
  // Restarts the record's flight from where it is now.
  static void FlyFromCurrent(AreaItemRenderData& record, const ItemPosRotInfo& target,
                             float seconds);
};

}  // namespace game
