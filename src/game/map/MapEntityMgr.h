#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "engine/framework/EventPool.h"
#include "engine/render/Material.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityType.h"
#include "game/map/GuideGbMark.h"

namespace engine {
class GameEventArgs;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class EntityLogic;
class GuideBevMark;
class GuideDataMgr;
class MapEntityMark;
class MapEntityRoot;
class MapUnLockUiBev;
class PosUnlockDataMgr;

// The registry of map positions, built on the scene's MapEntityRoot while the game runs:
// shows an entity for every unlocked position, paints locked ones in their lock view (hidden
// leaves, black silhouettes sharing one black copy per material), unlocks positions and area
// halves, opens the area doors and owns the map's guide graphs. Not updated per frame.
//
// Content faults (a position without an AreaPos row, a posId or targetPosId listed twice, an
// area half without its lock object, a lock object outside the areas) throw
// std::runtime_error from Init naming the scene element.
class MapEntityMgr : public engine::Trackable {
 public:
  static constexpr const char* kMapGroup = "Map";
  static constexpr const char* kMapEmptyEntity = "Assets/Res/EntityRes/MapEmptyEntity";

  static MapEntityMgr* Instance() { return s_instance; }

  // Works on the player data manager's PosUnlockDataMgr and GuideDataMgr.
  MapEntityMgr();
  // Works on the given managers (tests, tools); `guide` may be null (no guide progress).
  MapEntityMgr(PosUnlockDataMgr& posUnlock, GuideDataMgr* guide);
  ~MapEntityMgr();
  MapEntityMgr(const MapEntityMgr&) = delete;
  MapEntityMgr& operator=(const MapEntityMgr&) = delete;

  // How the registry asks the guide progress to trigger a guide; unset, nothing is asked.
  using GuideTrigger = std::function<void(Msg::GuideType)>;
  static void SetGuideTrigger(GuideTrigger trigger) { s_guideTrigger = std::move(trigger); }

  void Init();
  void UnInit();

  EntityLogic* GetMapPosEntityLogic(int posId) const;
  // The live list (it grows as entities are shown).
  const std::vector<engine::ObjectRef<EntityLogic>>& GetAreaEntityTypeLogics(int areaIndex,
                                                                             bool bAdv,
                                                                             EntityType type) const;
  // Moves on whenever a list above changes (they only grow as entities are shown), so a
  // reader may keep what it found in them while this stays the same.
  uint64_t AreaEntityTypeLogicsVersion() const { return m_typeLogicsVersion; }
  int GetAreaUnlockCount(int areaIndex) const;
  EntityType GetPosEntityType(int posId) const;
  MapEntityMark* GetMark(int posId) const;

  void UnLockPos(int posId);
  void LockRestPos(int areaIndex);
  void UnlockArea(int areaIndex, bool bAdv);
  engine::GameObject* GetAreaLockGB(int areaIndex, bool bAdv) const;

  void ShowMinimapCamera(bool show);
  bool IsEnableMinimapCamera() const;
  // -1: the highest area whose normal half is unlocked.
  void CheckOpenDoors_Unlock(int maxAreaId = -1);

  engine::GameObject* GetGuideMarkGB(MarkType type) const;
  void AddGuideMarkGB(MarkType type, engine::GameObject* object);
  GuideBevMark* GetGuideBev(Msg::GuideType type) const;

  void AdUnlockHrPos(int areaIndex);
  bool IsCanUnlockHrPos(int areaIndex) const;
  void RefreshUnlockMapEntity();
  // Files a shown position entity (subscribed to the framework's show-success event).
  void OnShowEntitySuccess(void* sender, const engine::GameEventArgs& e);

  // The unlock point targeting the position, or null (none, or already deleted).
  MapUnLockUiBev* GetUnLockUi(int posId) const;
  PosUnlockDataMgr& PosUnlock() const { return *m_posUnlock; }
  int AreaCount() const { return m_areaCount; }

  // Black copies and the normal materials they stand for, by normal material id.
  const std::unordered_map<int, std::unique_ptr<engine::Material>>& dicBlackMaterial() const {
    return m_dicBlackMaterial;
  }
  const std::unordered_map<int, engine::Material*>& dicNorMaterial() const {
    return m_dicNorMaterial;
  }
  const std::unordered_map<int, int>& dicMatBlackInsIdToNorInsId() const {
    return m_dicMatBlackInsIdToNorInsId;
  }

  // The view walks (public for tools that repaint a single mark).
  void RefreshPosLockView(MapEntityMark& mark);
  void RefreshPosUnLockView(MapEntityMark& mark);

 private:
  using TypeLists = std::array<std::vector<engine::ObjectRef<EntityLogic>>, kEntityTypeCount>;

  void IndexScene(MapEntityRoot& root);
  void InitMapEntity();
  void RefreshUnLockUi();
  void InitAreaUnlock();
  void InitGuideInfo();
  void CreatePosEntity(MapEntityMark& mark, const ConfigPB::AreaPos& row);
  bool DependencyMet(const ConfigPB::AreaPos& row) const;
  void OnGuideStartEvent(void* sender, const engine::GameEventArgs& e);
  void PassVariablesToGraph(GuideBevMark& bev);
  void CheckArea(int areaIndex, const char* operation) const;
  engine::Material* BlackCopyOf(engine::Material& normal);

  PosUnlockDataMgr* m_posUnlock;
  GuideDataMgr* m_guide;
  engine::ObjectRef<MapEntityRoot> m_root;
  int m_areaCount = 0;

  std::map<int, engine::ObjectRef<MapEntityMark>> dicMapMark;
  std::vector<engine::ObjectRef<MapEntityMark>> m_markOrder;  // registry order
  std::unordered_map<int, engine::ObjectRef<EntityLogic>> dicMapPosEntityLogic;
  std::set<int> m_createdPos;  // positions whose unlocked view and entity were requested
  std::vector<TypeLists> dicMapNorEntityTypeLogic;
  std::vector<TypeLists> dicMapAdvEntityTypeLogic;
  uint64_t m_typeLogicsVersion = 0;
  std::map<int, engine::ObjectRef<MapUnLockUiBev>> dicUnLockUi;
  std::vector<std::array<engine::ObjectRef<engine::GameObject>, 2>> arrAreaLockGb;
  std::unordered_map<int, std::unique_ptr<engine::Material>> m_dicBlackMaterial;
  std::unordered_map<int, engine::Material*> m_dicNorMaterial;
  std::unordered_map<int, int> m_dicMatBlackInsIdToNorInsId;
  std::array<engine::ObjectRef<GuideBevMark>, Msg::GuideType_ARRAYSIZE> arrGuideBev{};
  bool m_hasGuide = false;
  std::map<MarkType, engine::ObjectRef<engine::GameObject>> dicGuideMarkGb;
  std::deque<engine::Transform*> queueRefreshPosLockView;

  engine::EventPool::HandlerId m_showSuccessHandler = 0;
  engine::EventPool::HandlerId m_guideStartHandler = 0;
  engine::EventPool::HandlerId m_guideFinishHandler = 0;
  bool m_subscribed = false;

  static inline MapEntityMgr* s_instance = nullptr;
  static inline GuideTrigger s_guideTrigger;
  // Black copies of registries already released: renderers of a scene that outlives its
  // registry may still draw them, so they stay valid for the run (one per material).
  static inline std::vector<std::unique_ptr<engine::Material>> s_retiredBlackMaterials;
};

}  // namespace game
