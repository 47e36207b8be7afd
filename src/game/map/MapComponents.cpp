/*
 * Connects the map's component names in scene files to their C++ types and to the functions that
 * fill their fields from JSON. The readers here take an already created component and a
 * FieldReader, copy fields into the component's public members, and report bad values through the
 * reader's Fail. The registration function hands these readers to a registry, which has to happen
 * before a scene using the names is loaded.
 */
#include "game/map/MapComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/map/AreaRangeMark.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/DoorBev.h"
#include "game/map/GlobalEffectResPath.h"
#include "game/map/GuideBevMark.h"
#include "game/map/GuideGbMark.h"
#include "game/map/LockModelRotBev.h"
#include "game/map/MapAreaLockMark.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/map/stations/StationComponents.h"

namespace game {
namespace {

// Starts from the component's current state and calls SetEnabled only when the file has the field,
// so leaving it out changes nothing.
void ReadEnabled(engine::Component& c, engine::FieldReader& r) {
  bool enabled = c.enabled();
  if (r.ReadOptional("enabled", enabled)) c.SetEnabled(enabled);
}

void ReadAreaLock(MapAreaLockMark& c, engine::FieldReader& r) {
  r.Read("areaIndex", c.areaIndex);
  r.Read("bIsAdv", c.bIsAdv);
}

void ReadAreaRange(AreaRangeMark& c, engine::FieldReader& r) {
  r.Ref("listAreaTransPosXMark", c.listAreaTransPosXMark);
}

void ReadEffectPaths(GlobalEffectResPath& c, engine::FieldReader& r) {
  r.ReadOptional("pathPosUnLockEffect", c.pathPosUnLockEffect);
}

// targetPosId is the one required field, because the registry files the point under it. The view
// references may be missing, and the last three land in the nested ad and gold records.
void ReadUnlockUi(MapUnLockUiBev& c, engine::FieldReader& r) {
  r.Read("targetPosId", c.targetPosId);
  r.RefOptional("progressImg", c.progressImg);
  r.RefOptional("remainingGold", c.remainingGold);
  r.RefOptional("tPosTip", c.tPosTip);
  r.RefOptional("unLockPlayerPos", c.unLockPlayerPos);
  r.RefOptional("gbPlayAd", c.adUnLockInfo.gbPlayAd);
  r.RefOptional("gbNoAdTip", c.adUnLockInfo.gbNoAdTip);
  r.RefOptional("imgCost", c.goldUnLockInfo.imgCost);
}

void ReadAreaUnlock(AreaUnlockBev& c, engine::FieldReader& r) {
  r.Read("areaIndex", c.areaIndex);
  r.Read("bIsAdv", c.bIsAdv);
  r.RefOptional("progressImg", c.progressImg);
  r.RefOptional("remainingCount", c.remainingCount);
  r.RefOptional("listProgressViewGB", c.listProgressViewGB);
}

void ReadDoor(DoorBev& c, engine::FieldReader& r) {
  // openRot has to be given, while a missing closeRot keeps the zero rotation of the member's
  // default.
  r.Read("openRot", c.openRot);
  r.ReadOptional("closeRot", c.closeRot);
}

void ReadLockModel(LockModelRotBev& c, engine::FieldReader& r) {
  r.Read("rotSpeed", c.rotSpeed);
}

void ReadGuideBev(GuideBevMark& c, engine::FieldReader& r) {
  int type = 0;
  // The number is checked before the cast, and a failed read or check leaves guideType at None.
  if (r.Read("guideType", type)) {
    // Max is a declared value of the enumeration, so GuideType_IsValid accepts it and it has to be
    // refused separately.
    if (!Msg::GuideType_IsValid(type) || type == Msg::Max)
      r.Fail("guideType", "not a guide type (0 to 10)");
    else
      c.guideType = static_cast<Msg::GuideType>(type);
  }
  r.ReadOptional("graph", c.graph);
  ReadEnabled(c, r);
}

void ReadGuideGb(GuideGbMark& c, engine::FieldReader& r) {
  int type = 0;
  if (r.Read("markType", type)) {
    // The bound is the last enumerator, so a kind added after NeedCoffeeStaff is refused until
    // this line names it.
    if (type < 0 || type > static_cast<int>(MarkType::NeedCoffeeStaff))
      r.Fail("markType", "not a guide mark type (0 to 3)");
    else
      c.type = static_cast<MarkType>(type);
  }
}

}  // namespace

void RegisterMapComponents(engine::ComponentRegistry& registry) {
  // MapEntityMark is registered first and stands for the whole set: if it is found, the others and
  // the station components are skipped too.
  if (registry.Find("MapEntityMark")) return;
  registry.Register<MapEntityMark>("MapEntityMark", &MapEntityMark::ReadFields);
  registry.Register<MapEntityRoot>("MapEntityRoot", &MapEntityRoot::ReadFields);
  registry.Register<MapAreaLockMark>("MapAreaLockMark", ReadAreaLock);
  registry.Register<AreaRangeMark>("AreaRangeMark", ReadAreaRange);
  registry.Register<GlobalEffectResPath>("GlobalEffectResPath", ReadEffectPaths);
  registry.Register<MapUnLockUiBev>("MapUnLockUiBev", ReadUnlockUi);
  registry.Register<AreaUnlockBev>("AreaUnlockBev", ReadAreaUnlock);
  registry.Register<GuideBevMark>("GuideBevMark", ReadGuideBev);
  registry.Register<GuideGbMark>("GuideGbMark", ReadGuideGb);
  registry.Register<DoorBev>("DoorBev", ReadDoor);
  registry.Register<LockModelRotBev>("LockModelRotBev", ReadLockModel);
  // The staff stations' upgrade points and marks stand on the map's positions.
  RegisterStationComponents(registry);
}

void RegisterMapComponents() {
  RegisterMapComponents(engine::ComponentRegistry::Default());
}

}  // namespace game
