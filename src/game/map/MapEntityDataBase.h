#pragma once

#include <string>

#include "PbDataTable.pb.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"
#include "game/map/MapEntityMark.h"

namespace game {

// Record of an entity shown on a map position: its mark and its AreaPos row. Every
// workstation's record derives from it.
class MapEntityDataBase : public EntityData {
 public:
  MapEntityDataBase(int entityId, std::string assetPath, MapEntityMark* mark,
                    const ConfigPB::AreaPos* row)
      : EntityData(entityId, std::move(assetPath)), markInfo(mark), posInfo(row) {}

  engine::ObjectRef<MapEntityMark> markInfo;
  const ConfigPB::AreaPos* posInfo;
};

}  // namespace game
