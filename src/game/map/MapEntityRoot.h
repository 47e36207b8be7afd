#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/areaUnlockDoor.h"

namespace engine {
class FieldReader;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AreaUnlockBev;
class GuideBevMark;
class GuideGbMark;
class MapAreaLockMark;
class MapEntityMark;
class MapUnLockUiBev;

// The map's scene root: every position, unlock point, area lock, guide graph and guide mark,
// the player's born positions and the area doors. Registers itself as Instance when it
// wakes. Scene component "MapEntityRoot" (arrays of references; arrGuideBevMark may be
// absent, which means the map has no guide):
//   { "arrEntityMark": [...], "arrMapUnLockUi": [...], "arrMapAreaLockMark": [...],
//     "arrAreaUnlockBev": [...], "arrGuideBevMark": [...], "arrGuideGbMark": [...],
//     "miniMapCamera": {"ref": ...} or absent, "bornPosition": [...],
//     "OpenDoors_UnlockArea": [{"areaId": 0, "doors": [...], "doorType": [0],
//                               "openRotation": [[0, 90, 0]], "movePosition": [[0, 0, 0]]}] }
class MapEntityRoot : public engine::Component {
 public:
  static MapEntityRoot* Instance() { return s_instance; }

  std::vector<engine::ObjectRef<MapEntityMark>> arrEntityMark;
  std::vector<engine::ObjectRef<MapUnLockUiBev>> arrMapUnLockUi;
  std::vector<engine::ObjectRef<MapAreaLockMark>> arrMapAreaLockMark;
  std::vector<engine::ObjectRef<AreaUnlockBev>> arrAreaUnlockBev;
  std::vector<engine::ObjectRef<GuideBevMark>> arrGuideBevMark;
  bool hasGuideBevMark = false;  // the array was given in the scene
  std::vector<engine::ObjectRef<GuideGbMark>> arrGuideGbMark;
  engine::ObjectRef<engine::GameObject> miniMapCamera;
  // Player start point per area index.
  std::vector<engine::ObjectRef<engine::Transform>> bornPosition;
  std::vector<areaUnlockDoor> OpenDoors_UnlockArea;

  void Awake() override;
  void OnDestroy() override;

  static void ReadFields(MapEntityRoot& root, engine::FieldReader& reader);

 private:
  static inline MapEntityRoot* s_instance = nullptr;
};

}  // namespace game
