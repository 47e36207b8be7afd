#include "game/player/EntityItemsRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The direction of a column through the anchor leaning by rotZ radians from the vertical
// (towards -x for a positive angle): x is its cosine, y its sine.
engine::Vector2 ColumnAxis(float rotZ) {
  const float theta = rotZ + kHalfPi;
  return {std::cos(theta), std::sin(theta)};
}

// The place `distance` along that column.
engine::Vector3 ColumnPos(const engine::Vector3& base, const engine::Vector2& axis,
                          float distance) {
  return {base.x + distance * axis.x, base.y + distance * axis.y, base.z};
}

// Equal to the bit, so that a pose computed again from these inputs would be the same bytes
// (unlike ==, which takes -0 for 0 and never matches a NaN).
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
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
  // Callers set up the flight after pushing as often as before.
  m_listStates[data->itemType].touched = true;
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
  m_listStates[itemType].touched = true;
  return arrItemTypeStackRenderData[itemType];
}

const EntityItemsRenderer::ItemList& EntityItemsRenderer::GetItemRenderData(
    ConfigPB::ItemType itemType) const {
  static const ItemList kNoItems;
  if (!ValidType(itemType, "GetItemRenderData")) return kNoItems;
  return arrItemTypeStackRenderData[itemType];
}

void EntityItemsRenderer::RefreshDirAndAngle(const engine::Vector2& facing,
                                             const engine::Vector3& rotation) {
  dir = facing;
  rot = rotation;
}

void EntityItemsRenderer::AddTypeRelativePosYOffset(ConfigPB::ItemType itemType, float offset) {
  if (!ValidType(itemType, "AddTypeRelativePosYOffset")) return;
  m_listStates[itemType].touched = true;
  for (AreaItemRenderData* data : arrItemTypeStackRenderData[itemType]) {
    data->relativePos.y += offset;
    SendPose(itemType, *data);
  }
}

void EntityItemsRenderer::OnUpdate(float elapseSeconds, float /*realElapseSeconds*/) {
  UpdateItemRenderData(elapseSeconds);
}

void EntityItemsRenderer::UpdateItemRenderData(float addTime) {
  const Layout layout = CurrentLayout();
  const bool samePlaces = m_hasLastLayout && SamePlaces(m_lastLayout, layout);
  // Time running backwards would shrink grown items: no list counts as settled then.
  const bool forward = addTime >= 0.0f;
  for (int t = 0; t < kItemTypeCount; ++t) {
    ListState& state = m_listStates[t];
    const bool placeResting = !samePlaces || state.touched;
    if (!placeResting && state.settled && forward) continue;
    state.settled = UpdateList(t, layout.base, addTime, placeResting);
    state.touched = false;
    DeleteCollected(t);
  }
  m_lastLayout = layout;
  m_hasLastLayout = true;
}

engine::Vector3 EntityItemsRenderer::BasePoint() const {
  return attachTransform ? attachTransform->position() : engine::Vector3(0.0f);
}

EntityItemsRenderer::Layout EntityItemsRenderer::CurrentLayout() const {
  Layout layout;
  layout.base = BasePoint();
  layout.dir = dir;
  layout.rot = rot;
  layout.bFixedDir = bFixedDir;
  layout.bShake = bShake;
  layout.area = areaIndex;
  layout.drawing = MapItemRendererMgr::InstanceGeneration();
  return layout;
}

bool EntityItemsRenderer::SamePlaces(const Layout& before, const Layout& now) {
  if (before.bFixedDir != now.bFixedDir || before.bShake != now.bShake) return false;
  // Resting items of a fixed pile are never placed again, whatever else changed.
  if (now.bFixedDir && !now.bShake) return true;
  // Following and column layouts re-send their resting items, so those must go to the same
  // drawing.
  if (before.area != now.area || before.drawing != now.drawing || !SameBits(before.base, now.base))
    return false;
  if (!now.bFixedDir) return SameBits(before.dir, now.dir) && SameBits(before.rot, now.rot);
  return SameBits(before.rot.z, now.rot.z);
}

bool EntityItemsRenderer::UpdateList(int typeIndex, const engine::Vector3& base, float addTime,
                                     bool placeResting) {
  ItemList& list = arrItemTypeStackRenderData[typeIndex];
  const float growth = addTime * kGrowthPerSecond;
  const int count = static_cast<int>(list.size());
  // The drawing of this list, looked up once for the walk (a missing one is reported per pose
  // by the manager, as before).
  MapItemRendererMgr* mgr = MapItemRendererMgr::Instance();
  AreaItemRenderer* drawing = mgr ? mgr->GetRenderer(areaIndex, typeIndex) : nullptr;
  const bool column = bFixedDir && bShake;
  const engine::Vector2 axis = column && count > 0 ? ColumnAxis(rot.z) : engine::Vector2(0.0f);
  bool settled = true;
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
        data.targetFlyPosRot.pos = ColumnPos(base, axis, rel.y);
        data.targetFlyPosRot.rot.z = rot.z;
      }
      if (data.UpdateFlyTime(addTime)) {
        if (data.bFlyEndDel) stackWaitDelRenderIndex.push_back(i);
      } else {
        settled = false;
      }
      changed = true;
    } else if (!placeResting) {
      // Placed by an earlier step from the same layout: the same pose again.
    } else if (!bFixedDir) {
      data.currPosRot.pos = FollowPos(base, dir, rel);
      data.currPosRot.rot = FollowRot(rot, rel);
      changed = true;
    } else if (bShake) {
      data.currPosRot.pos = ColumnPos(base, axis, rel.y);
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
      if (data.currPosRot.scale != kGrownScale) settled = false;
    }
    if (!changed) continue;
    if (drawing) {
      drawing->RefreshItemRender(data.renderIndex, data.currPosRot);
    } else if (mgr) {
      mgr->RefreshItemRenderer(areaIndex, typeIndex, data.renderIndex, data.currPosRot);
    }
  }
  return settled;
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
