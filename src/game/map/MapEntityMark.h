#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/DirType.h"
#include "game/map/EntityType.h"
#include "game/map/TransType.h"

namespace engine {
class FieldReader;
class Transform;
}  // namespace engine

namespace game {

// Marks the root of one map position's visual hierarchy: what the position is and where its
// named sub-points are. Scene component "MapEntityMark":
//   { "type": "MapEntityMark", "posId": 12, "entityType": 2,
//     "listTransInfos": [{"tsType": 3, "ts": {"ref": "p12.out"}}, ...],
//     "listDirInfo": [{"dirType": 1, "dir": [0, 0, 1]}],          optional
//     "outPutPosGap": [0.6, 0.2, 0.6],                             optional
//     "listLockBlackGb": [{"ref": ...}], "listLockNoChangeGB": [...], "listUnLockHideGb": [...] }
// A sub-point type or direction type listed twice is a load error.
class MapEntityMark : public engine::Component {
 public:
  struct TransInfo {
    TransType tsType = TransType::UnlockUi;
    engine::ObjectRef<engine::Transform> ts;
  };
  struct DirInfo {
    DirType dirType = DirType::ItemInPos;
    engine::Vector3 dir{0.0f, 0.0f, 0.0f};
  };

  int posId = 0;
  EntityType entityType = EntityType::NorItemMachine;
  std::vector<TransInfo> listTransInfos;
  std::vector<DirInfo> listDirInfo;
  engine::Vector3 outPutPosGap{0.0f, 0.0f, 0.0f};
  std::vector<engine::ObjectRef<engine::Transform>> listLockBlackGb;
  std::vector<engine::ObjectRef<engine::Transform>> listLockNoChangeGB;
  std::vector<engine::ObjectRef<engine::Transform>> listUnLockHideGb;

  // Built from the lists once, when the component wakes.
  std::map<TransType, engine::ObjectRef<engine::Transform>> dicTransType2Trans;
  std::map<DirType, engine::Vector3> dicDirType2Dir;

  // The sub-point, or null when the mark lacks it.
  engine::Transform* GetTrans(TransType type) const;
  bool HasTrans(TransType type) const { return dicTransType2Trans.count(type) != 0; }
  // The direction, or the zero vector when the mark lacks it.
  engine::Vector3 GetDir(DirType type) const;

  // Builds the two maps (also done by Awake; callable for marks made in code).
  void BuildMaps();
  void Awake() override;

  // Scene field reader.
  static void ReadFields(MapEntityMark& mark, engine::FieldReader& reader);
};

}  // namespace game
