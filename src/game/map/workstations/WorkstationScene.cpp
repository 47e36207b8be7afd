/*
 * Gives the workstations shared access to their marks' sub-points and to moving item records.
 * Require builds on Find and turns a missing sub-point into an exception. NewItem creates a record
 * together with its drawn item, which the caller then hands to its own renderer; FlyFromCurrent
 * sends an existing record to a new place.
 */
#include "game/map/workstations/WorkstationScene.h"

#include <stdexcept>

#include "engine/core/Format.h"
#include "engine/framework/ReferencePool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityDataBase.h"
#include "game/map/MapEntityMark.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/MapItemRendererMgr.h"

namespace game {

engine::Transform* WorkstationScene::Find(const MapEntityDataBase& data, TransType type) {
  return data.markInfo ? data.markInfo->GetTrans(type) : nullptr;
}

engine::Transform* WorkstationScene::Require(const MapEntityDataBase& data, TransType type) {
  if (engine::Transform* ts = Find(data, type)) return ts;
  // The id serves only the message, so it falls back from posInfo to the mark and finally to 0.
  const int posId =
      data.posInfo ? data.posInfo->posid() : (data.markInfo ? data.markInfo->posId : 0);
  throw std::runtime_error(
      engine::Format("Map position {0}: mark lacks sub-point {1}", posId, TransTypeName(type)));
}

void WorkstationScene::SetShown(engine::Transform* ts, bool shown) {
  // Accepts null for optional sub-points and skips SetActive when the state already matches, so it
  // can be called every frame.
  if (ts && ts->gameObject()->activeSelf() != shown) ts->gameObject()->SetActive(shown);
}

bool WorkstationScene::IsShown(const engine::Transform* ts) {
  return ts && ts->gameObject()->activeSelf();
}

AreaItemRenderData* WorkstationScene::NewItem(int area, ConfigPB::ItemType type,
                                              const ItemPosRotInfo& start,
                                              const ItemPosRotInfo& target) {
  int handle = 0;
  if (MapItemRendererMgr* mgr = MapItemRendererMgr::Instance()) {
    handle = mgr->AddItemRenderer(area, static_cast<int>(type), start);
  }
  auto* record = engine::ReferencePool::Acquire<AreaItemRenderData>();
  // The handle ties the record to its drawn item and stays 0 when there is no renderer manager.
  record->InitData(type, AreaItemRenderData::State::Flying, start, target, handle);
  record->flyTime = 0.0f;
  return record;
}

void WorkstationScene::FlyFromCurrent(AreaItemRenderData& record, const ItemPosRotInfo& target,
                                      float seconds) {
  record.state = AreaItemRenderData::State::Flying;
  // Starting from the current place lets an item be redirected in mid-flight without a jump. Curve
  // settings such as bBezierFly and middlePos are left as they were.
  record.startFlyPosRot = record.currPosRot;
  record.targetFlyPosRot = target;
  record.flyTime = 0.0f;
  record.flyAllTime = seconds;
}

}  // namespace game
