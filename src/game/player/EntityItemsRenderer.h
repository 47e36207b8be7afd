#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/player/AreaItemRenderData.h"

namespace engine {
class Transform;
}

namespace game {

// The item stack of one holder (a machine's output or input, a money pile, a trolley, the
// player, a carrying staff member...). It owns its records, one ordered list per item type
// (the last element is the top), moves them every frame and reports each changed pose to the
// instanced drawing of its area.
//
// Layout modes:
//  - bFixedDir false: items follow the holder's facing; relativePos x is the distance along
//    `dir`, y the height above the anchor, z a yaw offset added to rot.y.
//  - bFixedDir and bShake: items form a column through the anchor that leans by rot.z from the
//    vertical; relativePos.y is the distance along the column.
//  - bFixedDir without bShake: items rest where their flights ended; the holder sets targets.
//
// The per-frame step costs what changes: a resting item is placed again only when its layout
// (anchor point, facing, rotation, mode, area, drawing) differs from the previous step's, and a
// list whose items all rest is not walked at all while its layout stays. So a held record's
// fields (state, flight, relativePos, poses) are changed only between pushing it and the next
// step, or through the list GetItemRenderData hands out, or by AddTypeRelativePosYOffset: each
// of these makes the next step walk that list in full. arrItemTypeStackRenderData is for
// reading.
class EntityItemsRenderer {
 public:
  static constexpr int kItemTypeCount = ConfigPB::ItemMax;
  using ItemList = std::vector<AreaItemRenderData*>;

  explicit EntityItemsRenderer(int area);
  // Destroys whatever the stack still holds, like ClearItemTypeStackRenderData.
  ~EntityItemsRenderer();
  EntityItemsRenderer(const EntityItemsRenderer&) = delete;
  EntityItemsRenderer& operator=(const EntityItemsRenderer&) = delete;

  int areaIndex;
  bool bFixedDir = true;
  bool bShake = false;
  // Facing in the ground plane: x is world x, y is world z.
  engine::Vector2 dir{1.0f, 1.0f};
  // Holder's rotation angles in radians.
  engine::Vector3 rot{0.0f};
  std::array<ItemList, kItemTypeCount> arrItemTypeStackRenderData;
  // Anchor of the stack (non-owning); none means the world origin.
  engine::ObjectRef<engine::Transform> attachTransform;
  // List positions of items whose flight ended with bFlyEndDel during one list's walk.
  std::vector<int> stackWaitDelRenderIndex;

  // Room for `count` items held here at the fullest (the holder's capacity from the tables;
  // replaces an earlier call's): the lists grow to it now, and the pool of item records is made
  // as large as the room of every stack alive, so that piles filling up never grow the pool
  // mid-game. The room is given back when the stack is destroyed.
  void ReserveItems(int count);
  int ReservedItems() const { return m_reservedItems; }
  // The room of every stack alive.
  static size_t AllReservedItems() { return s_allReservedItems; }

  // Appends the record on top of its type's list; the caller sets up the flight.
  void PushItemRenderData(AreaItemRenderData* data);
  // Removes and returns the top (bLast) or the oldest record of that type. The item keeps its
  // handle in the instanced drawing: the caller hands it to another holder. Null (and an error
  // logged) when the list is empty.
  AreaItemRenderData* PopItemRenderData(ConfigPB::ItemType itemType, bool bLast);
  // Pops as above and destroys the item (drawing handle released, record back to the pool).
  void DelItemRenderData(ConfigPB::ItemType itemType, bool bLast);
  // Destroys every item of the type, in list order.
  void DelItemTypeAllRenderData(ConfigPB::ItemType itemType);
  // Destroys every item, type 0 first.
  void ClearItemTypeStackRenderData();

  int GetItemRenderCount(ConfigPB::ItemType itemType) const;
  // The type's list itself: callers may walk it and change relativePos or state (the next
  // step then walks the whole list).
  ItemList& GetItemRenderData(ConfigPB::ItemType itemType);
  const ItemList& GetItemRenderData(ConfigPB::ItemType itemType) const;

  void RefreshDirAndAngle(const engine::Vector2& facing, const engine::Vector3& rotation);
  // Raises every item of the type by `offset` and re-sends its (unchanged) current pose; the
  // items take their new places with the next step.
  void AddTypeRelativePosYOffset(ConfigPB::ItemType itemType, float offset);

  void OnUpdate(float elapseSeconds, float realElapseSeconds);
  // The per-frame step: flights, layout, pop-in growth, re-sending changed poses and removing
  // items whose flight ended with bFlyEndDel. Call once per frame after setting dir and rot.
  void UpdateItemRenderData(float addTime);

 private:
  // What a resting item's place depends on, as of one step.
  struct Layout {
    engine::Vector3 base{0.0f};
    engine::Vector2 dir{0.0f};
    engine::Vector3 rot{0.0f};
    bool bFixedDir = true;
    bool bShake = false;
    int area = 0;
    // The item drawing the poses went to (MapItemRendererMgr::InstanceGeneration).
    uint64_t drawing = 0;
  };
  // Bookkeeping of one type's list between steps.
  struct ListState {
    // At the end of the last walk no item was flying or growing.
    bool settled = false;
    // Records were added or may have been changed since the last walk.
    bool touched = true;
  };

  bool ValidType(ConfigPB::ItemType itemType, const char* operation) const;
  engine::Vector3 BasePoint() const;
  Layout CurrentLayout() const;
  // Whether resting items placed under `before` stand where `now` would place them.
  static bool SamePlaces(const Layout& before, const Layout& now);
  // Walks the list; resting items are placed again only with `placeResting`. Returns whether
  // every item now rests at its full size.
  bool UpdateList(int typeIndex, const engine::Vector3& base, float addTime, bool placeResting);
  void DeleteCollected(int typeIndex);
  // Releases the drawing handle and gives the record back to the pool.
  void Destroy(int typeIndex, AreaItemRenderData* data);
  void SendPose(int typeIndex, const AreaItemRenderData& data) const;

  // Handed out by GetItemRenderData for a type outside 0..2.
  ItemList m_noTypeList;
  std::array<ListState, kItemTypeCount> m_listStates{};
  Layout m_lastLayout;
  bool m_hasLastLayout = false;
  int m_reservedItems = 0;
  static inline size_t s_allReservedItems = 0;
};

}  // namespace game
