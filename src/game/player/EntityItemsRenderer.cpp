#include "game/player/EntityItemsRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/framework/ReferencePool.h"
#include "engine/scene/Transform.h"
#include "game/player/MapItemRendererMgr.h"

namespace game {

namespace {

// Room for a typical holder's items, so steady play never grows the lists.
constexpr size_t kReservedItemsPerType = 128;
// Pop-in growth of an item that starts small, in scale units per second.
constexpr float kGrowthPerSecond = 3.0f;
// A start scale below this makes an item grow into view.
constexpr float kPopInStartScale = 0.5f;
// Where a grown item's scale settles.
constexpr float kGrownScale = 1.001f;
// Quarter turn as the single-precision constant the column layout uses.
constexpr float kHalfPi = 1.5707964f;

engine::Vector3 FollowPos(const engine::Vector3& base, const engine::Vector2& dir,
                          const engine::Vector3& rel) {
  return {base.x + dir.x * rel.x, base.y + rel.y, base.z + dir.y * rel.x};
}

engine::Vector3 FollowRot(const engine::Vector3& rot, const engine::Vector3& rel) {
  return {rot.x, rot.y + rel.z, rot.z};
}

// A column through the anchor leaning by rotZ radians from the vertical (towards -x for a
// positive angle); `distance` is measured along it.
engine::Vector3 ColumnPos(const engine::Vector3& base, float rotZ, float distance) {
  const float theta = rotZ + kHalfPi;
  return {base.x + distance * std::cos(theta), base.y + distance * std::sin(theta), base.z};
}

}  // namespace

EntityItemsRenderer::EntityItemsRenderer(int area) : areaIndex(area) {
  for (ItemList& list : arrItemTypeStackRenderData) list.reserve(kReservedItemsPerType);
  stackWaitDelRenderIndex.reserve(kReservedItemsPerType);
}

EntityItemsRenderer::~EntityItemsRenderer() {
  ClearItemTypeStackRenderData();
  s_allReservedItems -= static_cast<size_t>(m_reservedItems);
}

void EntityItemsRenderer::ReserveItems(int count) {
  count = std::max(0, count);
  s_allReservedItems =
      s_allReservedItems - static_cast<size_t>(m_reservedItems) + static_cast<size_t>(count);
  m_reservedItems = count;
  for (ItemList& list : arrItemTypeStackRenderData) list.reserve(static_cast<size_t>(count));
  stackWaitDelRenderIndex.reserve(static_cast<size_t>(count));
  engine::ReferencePool::Reserve<AreaItemRenderData>(s_allReservedItems);
}

bool EntityItemsRenderer::ValidType(ConfigPB::ItemType itemType, const char* operation) const {
  if (itemType >= 0 && itemType < kItemTypeCount) return true;
  engine::Log::Error("EntityItemsRenderer::{}: item type {} is outside 0..{} (area {})", operation,
                     static_cast<int>(itemType), kItemTypeCount - 1, areaIndex);
  return false;
}

void EntityItemsRenderer::PushItemRenderData(AreaItemRenderData* data) {
  if (!data) {
    engine::Log::Error("EntityItemsRenderer::PushItemRenderData: no record (area {})", areaIndex);
    return;
  }
  if (!ValidType(data->itemType, "PushItemRenderData")) return;
  arrItemTypeStackRenderData[data->itemType].push_back(data);
}

AreaItemRenderData* EntityItemsRenderer::PopItemRenderData(ConfigPB::ItemType itemType,
                                                           bool bLast) {
  if (!ValidType(itemType, "PopItemRenderData")) return nullptr;
  ItemList& list = arrItemTypeStackRenderData[itemType];
  if (list.empty()) {
    engine::Log::Error("EntityItemsRenderer::PopItemRenderData: no item of type {} (area {})",
                       static_cast<int>(itemType), areaIndex);
    return nullptr;
  }
  AreaItemRenderData* data;
  if (bLast) {
    data = list.back();
    list.pop_back();
  } else {
    data = list.front();
    list.erase(list.begin());
  }
  return data;
}

void EntityItemsRenderer::DelItemRenderData(ConfigPB::ItemType itemType, bool bLast) {
  if (AreaItemRenderData* data = PopItemRenderData(itemType, bLast)) Destroy(itemType, data);
}

void EntityItemsRenderer::DelItemTypeAllRenderData(ConfigPB::ItemType itemType) {
  if (!ValidType(itemType, "DelItemTypeAllRenderData")) return;
  ItemList& list = arrItemTypeStackRenderData[itemType];
  for (AreaItemRenderData* data : list) Destroy(itemType, data);
  list.clear();
}

void EntityItemsRenderer::ClearItemTypeStackRenderData() {
  for (int t = 0; t < kItemTypeCount; ++t) {
    DelItemTypeAllRenderData(static_cast<ConfigPB::ItemType>(t));
  }
}

int EntityItemsRenderer::GetItemRenderCount(ConfigPB::ItemType itemType) const {
  if (!ValidType(itemType, "GetItemRenderCount")) return 0;
  return static_cast<int>(arrItemTypeStackRenderData[itemType].size());
}

EntityItemsRenderer::ItemList& EntityItemsRenderer::GetItemRenderData(ConfigPB::ItemType itemType) {
  // An invalid type has no list: callers get an empty one that belongs to no type, so they
  // never index out of range nor touch another type's items (the fault is logged).
  if (!ValidType(itemType, "GetItemRenderData")) {
    m_noTypeList.clear();
    return m_noTypeList;
  }
  return arrItemTypeStackRenderData[itemType];
}

void EntityItemsRenderer::RefreshDirAndAngle(const engine::Vector2& facing,
                                             const engine::Vector3& rotation) {
  dir = facing;
  rot = rotation;
}

void EntityItemsRenderer::AddTypeRelativePosYOffset(ConfigPB::ItemType itemType, float offset) {
  if (!ValidType(itemType, "AddTypeRelativePosYOffset")) return;
  for (AreaItemRenderData* data : arrItemTypeStackRenderData[itemType]) {
    data->relativePos.y += offset;
    SendPose(itemType, *data);
  }
}

void EntityItemsRenderer::OnUpdate(float elapseSeconds, float /*realElapseSeconds*/) {
  UpdateItemRenderData(elapseSeconds);
}

void EntityItemsRenderer::UpdateItemRenderData(float addTime) {
  const engine::Vector3 base = BasePoint();
  for (int t = 0; t < kItemTypeCount; ++t) {
    UpdateList(t, base, addTime);
    DeleteCollected(t);
  }
}

engine::Vector3 EntityItemsRenderer::BasePoint() const {
  return attachTransform ? attachTransform->position() : engine::Vector3(0.0f);
}

void EntityItemsRenderer::UpdateList(int typeIndex, const engine::Vector3& base, float addTime) {
  ItemList& list = arrItemTypeStackRenderData[typeIndex];
  const float growth = addTime * kGrowthPerSecond;
  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    AreaItemRenderData& data = *list[i];
    const engine::Vector3& rel = data.relativePos;
    bool changed = false;
    if (data.state == AreaItemRenderData::State::Flying) {
      // Following and column layouts re-aim the flight every frame, so an item lands on the
      // place it has now, not where it was when the flight began.
      if (!bFixedDir) {
        data.targetFlyPosRot.pos = FollowPos(base, dir, rel);
        data.targetFlyPosRot.rot = FollowRot(rot, rel);
      } else if (bShake) {
        data.targetFlyPosRot.pos = ColumnPos(base, rot.z, rel.y);
        data.targetFlyPosRot.rot.z = rot.z;
      }
      if (data.UpdateFlyTime(addTime) && data.bFlyEndDel) stackWaitDelRenderIndex.push_back(i);
      changed = true;
    } else if (!bFixedDir) {
      data.currPosRot.pos = FollowPos(base, dir, rel);
      data.currPosRot.rot = FollowRot(rot, rel);
      changed = true;
    } else if (bShake) {
      data.currPosRot.pos = ColumnPos(base, rot.z, rel.y);
      data.currPosRot.rot.z = rot.z;
      changed = true;
    }
    if (data.startFlyPosRot.scale < kPopInStartScale) {
      float scale = data.currPosRot.scale + growth;
      if (scale > 1.0f) scale = kGrownScale;
      // Once settled at its full size the item no longer counts as growing, so a resting pile
      // stops costing buffer writes.
      if (scale != data.currPosRot.scale) {
        data.currPosRot.scale = scale;
        changed = true;
      }
    }
    if (changed) SendPose(typeIndex, data);
  }
}

void EntityItemsRenderer::DeleteCollected(int typeIndex) {
  ItemList& list = arrItemTypeStackRenderData[typeIndex];
  // Positions were collected in ascending order; taking them from the back keeps the
  // remaining ones valid.
  while (!stackWaitDelRenderIndex.empty()) {
    const int position = stackWaitDelRenderIndex.back();
    stackWaitDelRenderIndex.pop_back();
    AreaItemRenderData* data = list[position];
    list.erase(list.begin() + position);
    Destroy(typeIndex, data);
  }
}

void EntityItemsRenderer::Destroy(int typeIndex, AreaItemRenderData* data) {
  if (MapItemRendererMgr* mgr = MapItemRendererMgr::Instance()) {
    mgr->DelItemRenderer(areaIndex, typeIndex, data->renderIndex);
  }
  engine::ReferencePool::Release(data);
}

void EntityItemsRenderer::SendPose(int typeIndex, const AreaItemRenderData& data) const {
  if (MapItemRendererMgr* mgr = MapItemRendererMgr::Instance()) {
    mgr->RefreshItemRenderer(areaIndex, typeIndex, data.renderIndex, data.currPosRot);
  }
}

}  // namespace game
