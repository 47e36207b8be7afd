#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/render/Material.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "game/map/EntityType.h"

namespace game {
class DTAreaInfo;
class DTAreaPos;
class GuideDataMgr;
class MapEntityMgr;
class PosUnlockDataMgr;
}  // namespace game

namespace maptest {

// One position of a test map. Its mark's hierarchy is always:
//   Pos<id>  (MapEntityMark)
//     Body        renderer, listed black
//     Leaf        a plain leaf
//     Group/GroupLeaf
//     Keep        listed as unchanged while locked
//     Deco        listed as unchanged while locked and hidden once unlocked (a lock plate)
// and a position whose UnLockCost has two entries gets an unlock point "Unlock<id>".
struct PosDef {
  int posId;
  int area;
  game::EntityType type;
  std::vector<int> cost;  // UnLockCost
  int depend = 0;
  bool adv = false;
};

// The map registry on a small scene built from defs, with real tables, save managers, event
// pool and entity manager. Each area has one door (area 1's slides, doorType 1).
class MapWorld {
 public:
  explicit MapWorld(std::vector<PosDef> positions, int areaCount = 2);
  ~MapWorld();

  // Save set-up, before Start.
  Msg::PlayerData& record() { return m_record; }
  // Every Body renderer draws `material` unless given one with UseMaterial.
  void UseMaterial(int posId, engine::Material* material);
  // Changes the generated scene file before it is loaded (content-fault tests).
  std::function<void(nlohmann::json&)> editScene;

  // Loads the scene, builds the managers and the registry, runs Init and lets the shows
  // complete. LoadScene and Init are the two halves, for tests of faults.
  void Start();
  void LoadScene();
  void InitRegistry();
  void Frame();

  engine::GameObject* Find(const std::string& path) const;  // "Pos3/Group/GroupLeaf"
  engine::GameObject* Door(int area) const { return Find("Doors/Door" + std::to_string(area)); }
  game::MapEntityMgr& mgr() { return *m_mgr; }
  game::PosUnlockDataMgr& unlock() { return *m_unlock; }
  engine::EntityManager& entities() { return *m_entities; }
  engine::Material& sharedMaterial() { return m_shared; }

  static constexpr float kDoorOpenY = 90.0f;

 private:
  nlohmann::json SceneJson() const;

  std::vector<PosDef> m_defs;
  int m_areaCount;
  ConfigPB::Table m_table;
  Msg::PlayerData m_record;
  engine::ComponentRegistry m_registry;
  engine::EventPool m_events;
  engine::Scene m_entityScene{"Entities"};
  engine::Scene m_mapScene{"Game"};
  std::unique_ptr<engine::EntityManager> m_entities;
  std::unique_ptr<game::DTAreaInfo> m_areaInfo;
  std::unique_ptr<game::DTAreaPos> m_areaPos;
  std::unique_ptr<game::PosUnlockDataMgr> m_unlock;
  std::unique_ptr<game::GuideDataMgr> m_guide;
  std::unique_ptr<game::MapEntityMgr> m_mgr;
  engine::Material m_shared{"Standard", "Shared"};
  std::vector<std::pair<int, engine::Material*>> m_materials;
};

}  // namespace maptest
