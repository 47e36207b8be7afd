/*
 * Fills the map's scene root from its scene description and keeps a static pointer to the root
 * that woke last. ReadFields copies the references and the door groups, and checks that the lists
 * in each door group line up.
 */
#include "game/map/MapEntityRoot.h"

#include "engine/scene/FieldReader.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/GuideBevMark.h"
#include "game/map/GuideGbMark.h"
#include "game/map/MapAreaLockMark.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapUnLockUiBev.h"

namespace game {

void MapEntityRoot::Awake() {
  s_instance = this;
}

void MapEntityRoot::OnDestroy() {
  // A newer root may have woken before this one is destroyed; the check keeps its pointer from
  // being cleared.
  if (s_instance == this) s_instance = nullptr;
}

void MapEntityRoot::ReadFields(MapEntityRoot& root, engine::FieldReader& r) {
  r.Ref("arrEntityMark", root.arrEntityMark);
  r.RefOptional("arrMapUnLockUi", root.arrMapUnLockUi);
  r.Ref("arrMapAreaLockMark", root.arrMapAreaLockMark);
  r.RefOptional("arrAreaUnlockBev", root.arrAreaUnlockBev);
  // Recorded separately because an absent array and an empty one both leave the list without
  // entries.
  root.hasGuideBevMark = r.Has("arrGuideBevMark");
  r.RefOptional("arrGuideBevMark", root.arrGuideBevMark);
  r.RefOptional("arrGuideGbMark", root.arrGuideGbMark);
  r.RefOptional("miniMapCamera", root.miniMapCamera);
  r.RefOptional("bornPosition", root.bornPosition);
  if (r.Has("OpenDoors_UnlockArea")) {
    r.ReadList("OpenDoors_UnlockArea", root.OpenDoors_UnlockArea,
               [](engine::FieldReader& e, areaUnlockDoor& door) {
                 e.Read("areaId", door.areaId);
                 e.Ref("doors", door.doors);
                 e.Read("doorType", door.doorType);
                 e.Read("openRotation", door.openRotation);
                 e.Read("movePosition", door.movePosition);
                 // After a failed read the lengths mean nothing, so the comparison is skipped.
                 if (!e.ok()) return;
                 const size_t n = door.doors.size();
                 // The four lists are parallel: index i in each describes the same door. Two doors
                 // with one doorType entry are reported as a failure on "doors".
                 if (door.doorType.size() != n || door.openRotation.size() != n ||
                     door.movePosition.size() != n)
                   e.Fail("doors",
                          "doors, doorType, openRotation and movePosition must have "
                          "the same length");
               });
  }
}

}  // namespace game
