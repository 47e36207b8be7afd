#include "game/player/AreaItemRenderData.h"

#include <algorithm>

namespace game {

void AreaItemRenderData::InitData(ConfigPB::ItemType type, State newState,
                                  const ItemPosRotInfo& startPos, const ItemPosRotInfo& targetPos,
                                  int handle) {
  itemType = type;
  state = newState;
  renderIndex = handle;
  currPosRot = startPos;
  startFlyPosRot = startPos;
  targetFlyPosRot = targetPos;
}

void AreaItemRenderData::RefreshTarget(const ItemPosRotInfo& target) {
  startFlyPosRot = currPosRot;
  state = State::Flying;
  targetFlyPosRot = ItemPosRotInfo(target.pos, target.rot);
  flyTime = 0.0f;
}

bool AreaItemRenderData::UpdateFlyTime(float addTime) {
  flyTime += addTime;
  // Equality is still a flying frame (t = 1); the snap comes only once the time is exceeded.
  if (flyTime > flyAllTime) {
    state = State::Fixed;
    bBezierFly = false;
    currPosRot = targetFlyPosRot;
    return true;
  }
  // A zero-length flight that has not yet been given any time sits on its target instead of
  // dividing zero by zero.
  const float t = flyAllTime > 0.0f ? flyTime / flyAllTime : 1.0f;
  const float a = std::clamp(t, 0.0f, 1.0f);
  const engine::Vector3& from = startFlyPosRot.pos;
  const engine::Vector3& to = targetFlyPosRot.pos;
  if (bBezierFly) {
    const float u = 1.0f - t;
    currPosRot.pos = u * u * from + 2.0f * t * u * middlePos + t * t * to;
  } else {
    currPosRot.pos = from + (to - from) * a;
  }
  // Angles are interpolated as plain numbers, without wrapping; the scale is not interpolated.
  currPosRot.rot = startFlyPosRot.rot + (targetFlyPosRot.rot - startFlyPosRot.rot) * a;
  return false;
}

void AreaItemRenderData::Clear() {
  renderIndex = 0;
  state = State::Fixed;
  relativePos = engine::Vector3(0.0f);
  currPosRot = ItemPosRotInfo();
  startFlyPosRot = ItemPosRotInfo();
  targetFlyPosRot = ItemPosRotInfo();
  flyTime = 0.0f;
  flyAllTime = kDefaultFlyAllTime;
  bBezierFly = false;
  middlePos = engine::Vector3(0.0f);
  bFlyEndDel = false;
}

}  // namespace game
