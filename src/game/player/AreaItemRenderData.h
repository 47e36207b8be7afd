#pragma once

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "engine/framework/ReferencePool.h"
#include "game/player/ItemPosRotInfo.h"

namespace game {

// One item visible on the map (a goods item or a money note). It belongs to exactly one
// holder's EntityItemsRenderer at a time and is drawn through the instanced renderer of its
// holder's area and its type, under `renderIndex`. Taken from the reference pool by whoever
// creates an item and given back only by the stack operations that destroy one.
class AreaItemRenderData : public engine::IReference {
 public:
  enum class State { Fixed = 0, Flying = 1 };

  static constexpr float kDefaultFlyAllTime = 0.5f;

  ConfigPB::ItemType itemType = ConfigPB::NorItem;
  int renderIndex = 0;
  State state = State::Fixed;
  // Place relative to the holder; what each component means depends on the holder's layout.
  engine::Vector3 relativePos{0.0f};
  ItemPosRotInfo currPosRot;
  ItemPosRotInfo startFlyPosRot;
  ItemPosRotInfo targetFlyPosRot;
  float flyTime = 0.0f;
  float flyAllTime = kDefaultFlyAllTime;
  // Fly along a quadratic Bezier curve through middlePos instead of a straight line.
  bool bBezierFly = false;
  engine::Vector3 middlePos{0.0f};
  // Destroy the item when its flight ends.
  bool bFlyEndDel = false;

  // Type, state and handle; the current and start poses become startPos, the target targetPos
  // (scales included). Flight times, relativePos and the Bezier fields are left as they are.
  void InitData(ConfigPB::ItemType type, State newState, const ItemPosRotInfo& startPos,
                const ItemPosRotInfo& targetPos, int handle);
  // Starts a new flight from where the item is now towards `target` (drawn at scale 1).
  void RefreshTarget(const ItemPosRotInfo& target);
  // One flight step of `addTime` seconds. Returns true when this step ended the flight.
  bool UpdateFlyTime(float addTime);

  // Back to a fresh record; itemType is kept.
  void Clear() override;
};

}  // namespace game
