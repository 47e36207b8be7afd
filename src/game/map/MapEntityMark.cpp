/*
 * Loads a position's mark from scene JSON and answers lookups of its named sub-points and
 * directions. ReadFields fills the lists and refuses repeated types, then Awake turns the lists
 * into maps. The lookups use the maps alone, so they find nothing before that, and a list changed
 * later needs another BuildMaps.
 */
#include "game/map/MapEntityMark.h"

#include <set>

#include "engine/scene/FieldReader.h"
#include "engine/scene/Transform.h"

namespace game {

engine::Transform* MapEntityMark::GetTrans(TransType type) const {
  const auto it = dicTransType2Trans.find(type);
  return it == dicTransType2Trans.end() ? nullptr : it->second;
}

engine::Vector3 MapEntityMark::GetDir(DirType type) const {
  const auto it = dicDirType2Dir.find(type);
  // A zero result can also be a stored zero vector, so it does not prove that the entry is
  // missing.
  return it == dicDirType2Dir.end() ? engine::Vector3(0.0f) : it->second;
}

void MapEntityMark::BuildMaps() {
  dicTransType2Trans.clear();
  dicDirType2Dir.clear();
  // Adding, not overwriting: the first entry of a type wins (the reader refuses repeats).
  for (const TransInfo& info : listTransInfos) dicTransType2Trans.emplace(info.tsType, info.ts);
  for (const DirInfo& info : listDirInfo) dicDirType2Dir.emplace(info.dirType, info.dir);
}

void MapEntityMark::Awake() {
  BuildMaps();
}

void MapEntityMark::ReadFields(MapEntityMark& mark, engine::FieldReader& r) {
  r.Read("posId", mark.posId);
  int type = 0;
  if (r.Read("entityType", type)) {
    // With 16 types the accepted range is 0 to 15, which keeps out the count value Max.
    if (type < 0 || type >= kEntityTypeCount)
      r.Fail("entityType", "must lie between 0 and " + std::to_string(kEntityTypeCount - 1));
    else
      mark.entityType = static_cast<EntityType>(type);
  }
  r.ReadList("listTransInfos", mark.listTransInfos, [](engine::FieldReader& e, TransInfo& info) {
    int t = 0;
    if (e.Read("tsType", t)) {
      // An entry that fails here keeps its default type UnlockUi, and loading goes on so that
      // further faults are reported too.
      if (t < 0 || t >= static_cast<int>(TransType::Max))
        e.Fail("tsType", "not a sub-point type");
      else
        info.tsType = static_cast<TransType>(t);
    }
    e.Ref("ts", info.ts);
  });
  if (r.Has("listDirInfo")) {
    r.ReadList("listDirInfo", mark.listDirInfo, [](engine::FieldReader& e, DirInfo& info) {
      int t = 0;
      if (e.Read("dirType", t)) {
        if (t < 0 || t >= static_cast<int>(DirType::Max))
          e.Fail("dirType", "not a direction type");
        else
          info.dirType = static_cast<DirType>(t);
      }
      e.Read("dir", info.dir);
    });
  }
  r.ReadOptional("outPutPosGap", mark.outPutPosGap);
  r.RefOptional("listLockBlackGb", mark.listLockBlackGb);
  r.RefOptional("listLockNoChangeGB", mark.listLockNoChangeGB);
  r.RefOptional("listUnLockHideGb", mark.listUnLockHideGb);
  // Stops before the repeat checks: two entries with bad types would both hold the default and be
  // reported as a false repeat.
  if (!r.ok()) return;

  // A set's insert returns false in its second member when the type is already there, which marks
  // the repeat. The first one found ends the check.
  std::set<TransType> seenTrans;
  for (const TransInfo& info : mark.listTransInfos)
    if (!seenTrans.insert(info.tsType).second) {
      r.Fail("listTransInfos",
             std::string("sub-point ") + TransTypeName(info.tsType) + " listed twice");
      return;
    }
  std::set<DirType> seenDir;
  for (const DirInfo& info : mark.listDirInfo)
    if (!seenDir.insert(info.dirType).second) {
      r.Fail("listDirInfo",
             "direction " + std::to_string(static_cast<int>(info.dirType)) + " listed twice");
      return;
    }
}

}  // namespace game
