/*
 * Turns a list of PosDef rows into a running map registry. The constructor writes the config
 * tables and sets the global services, SceneJson generates a scene whose ids agree with those
 * rows, LoadScene turns it into objects, and InitRegistry builds the managers on the save record
 * and runs Init. Save edits, materials and editScene therefore have to be in place before Start.
 * Frame then moves entities, events and destroyed objects along by one step.
 */
#include "MapWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimComponents.h"
#include "engine/core/Paths.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Prefab.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/map/MapComponents.h"
#include "game/map/MapEntityMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace maptest {
namespace {

using nlohmann::json;

// A reference by id: some object or component in the same scene must carry exactly this string as
// its "id".
json Ref(const std::string& id) {
  return json{{"ref", id}};
}

// The id serves references and the name serves Find paths, so the two are given separately.
json Leaf(const std::string& id, const std::string& name) {
  return json{{"id", id}, {"name", name}};
}

}  // namespace

MapWorld::MapWorld(std::vector<PosDef> positions, int areaCount)
    : m_defs(std::move(positions)), m_areaCount(areaCount) {
  engine::Paths::SetContentRoot(std::filesystem::path(STACKWORKS_SOURCE_DIR) / "content");
  // Per-module: each world has its own registry (one may reuse an earlier one's address).
  engine::RegisterRenderComponents(m_registry);
  engine::RegisterAnimComponents(m_registry);
  game::RegisterMapComponents(m_registry);
  // Keeps to the world's own event pool, scene and component registry, which are declared before
  // it as members and so outlive it.
  m_entities = std::make_unique<engine::EntityManager>(m_events, m_entityScene, m_registry);
  engine::EngineServices services;
  services.event = &m_events;
  services.entity = m_entities.get();
  game::GameEntry::InitBuiltinComponents(services);

  for (int a = 0; a < areaCount; ++a) m_table.add_areainfo()->set_areaid(a);
  for (const PosDef& s : m_defs) {
    ConfigPB::AreaPos* row = m_table.add_areapos();
    row->set_posid(s.posId);
    row->set_areaid(s.area);
    row->set_dependposid(s.depend);
    // An empty cost leaves the row without entries, which is the free case.
    for (int c : s.cost) row->add_unlockcost(c);
    row->set_isinadvarea(s.adv);
  }
  // Built once all rows are in the table, and held as members so that they last as long as the
  // world.
  m_areaInfo = std::make_unique<game::DTAreaInfo>(m_table.areainfo());
  m_areaPos = std::make_unique<game::DTAreaPos>(m_table.areapos());
}

// The registry goes first, while the services and save managers it works with still exist. The
// entities are shut down next, and the global service pointers are cleared before the members they
// point to are destroyed.
MapWorld::~MapWorld() {
  m_mgr.reset();
  m_entities->Shutdown();
  game::GameEntry::Clear();
}

// Just notes the choice; LoadScene applies it. The pointer is not owned, so the material must
// outlive the world.
void MapWorld::UseMaterial(int posId, engine::Material* material) {
  m_materials.emplace_back(posId, material);
}

// Ids follow from posId: position 3 becomes object p3, named Pos3, with mark p3.mark and body
// p3.body. The mark and the root component are each the first component of their object, and tests
// edit them as components[0].
json MapWorld::SceneJson() const {
  json marks = json::array(), points = json::array(), locks = json::array();
  json positions = json::array(), unlockObjects = json::array(), lockObjects = json::array();
  for (const PosDef& s : m_defs) {
    const std::string k = "p" + std::to_string(s.posId);
    json mark = {{"type", "MapEntityMark"},
                 {"id", k + ".mark"},
                 {"posId", s.posId},
                 {"entityType", static_cast<int>(s.type)},
                 {"listTransInfos", json::array()},
                 {"listLockBlackGb", {Ref(k + ".body")}},
                 {"listLockNoChangeGB", {Ref(k + ".keep"), Ref(k + ".deco")}},
                 {"listUnLockHideGb", {Ref(k + ".deco")}}};
    json body = Leaf(k + ".body", "Body");
    body["components"] = {{{"type", "MeshRenderer"}}};
    json group = Leaf(k + ".group", "Group");
    // json::array: clang reads a one-element braced list as a copy of that element.
    group["children"] = json::array({Leaf(k + ".groupleaf", "GroupLeaf")});
    positions.push_back({{"id", k},
                         {"name", "Pos" + std::to_string(s.posId)},
                         {"components", {mark}},
                         {"children",
                          {body, Leaf(k + ".leaf", "Leaf"), group, Leaf(k + ".keep", "Keep"),
                           Leaf(k + ".deco", "Deco")}}});
    marks.push_back(Ref(k + ".mark"));
    // A cost of {0, 60} gets an unlock point; {} and {5} get none.
    if (s.cost.size() == 2) {
      const std::string u = "u" + std::to_string(s.posId);
      unlockObjects.push_back(
          {{"id", u},
           {"name", "Unlock" + std::to_string(s.posId)},
           {"components",
            {{{"type", "MapUnLockUiBev"}, {"id", u + ".bev"}, {"targetPosId", s.posId}}}}});
      points.push_back(Ref(u + ".bev"));
    }
  }
  json doors = json::array(), doorObjects = json::array();
  for (int a = 0; a < m_areaCount; ++a) {
    for (int adv = 0; adv < 2; ++adv) {
      // Gives lock0n, lock0a, lock1n, lock1a in that order. Tests remove entries by index, so the
      // order matters.
      const std::string l = "lock" + std::to_string(a) + (adv ? "a" : "n");
      lockObjects.push_back({{"id", l},
                             {"name", "Lock" + std::to_string(a) + (adv ? "Adv" : "Nor")},
                             {"components",
                              {{{"type", "MapAreaLockMark"},
                                {"id", l + ".mark"},
                                {"areaIndex", a},
                                {"bIsAdv", adv == 1}}}}});
      locks.push_back(Ref(l + ".mark"));
    }
    const std::string d = "door" + std::to_string(a);
    doorObjects.push_back(Leaf(d, "Door" + std::to_string(a)));
    // The four lists run in parallel with one entry each, for the area's single door.
    doors.push_back({{"areaId", a},
                     {"doors", {Ref(d)}},
                     {"doorType", {a == 1 ? 1 : 0}},
                     {"openRotation", {{0, kDoorOpenY, 0}}},
                     {"movePosition", {{0, -3, 0}}}});
  }
  json root = {{"type", "MapEntityRoot"},
               {"arrEntityMark", marks},
               {"arrMapUnLockUi", points},
               {"arrMapAreaLockMark", locks},
               {"OpenDoors_UnlockArea", doors}};
  // Positions stay at the root, giving paths such as "Pos1/Body", while the other objects are
  // grouped under a parent, as in "Doors/Door1".
  json objects = positions;
  objects.push_back({{"name", "Map"}, {"components", {root}}});
  objects.push_back({{"name", "UnlockPoints"}, {"children", unlockObjects}});
  objects.push_back({{"name", "Locks"}, {"children", lockObjects}});
  objects.push_back({{"name", "Doors"}, {"children", doorObjects}});
  return json{{"objects", objects}};
}

void MapWorld::Start() {
  LoadScene();
  InitRegistry();
  Frame();
}

void MapWorld::LoadScene() {
  json scene = SceneJson();
  // Edits the JSON before it is parsed, so a planted fault takes the same route as one in a real
  // scene.
  if (editScene) editScene(scene);
  const engine::PrefabLoadResult loaded = engine::Prefab::FromJson(scene, "test map", m_registry);
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  engine::LoadError error;
  ASSERT_TRUE(m_mapScene.Populate(*loaded.prefab, &error)) << error.ToString();
  // Runs after the objects exist and before Init, so the registry finds the source materials on
  // the bodies. If a position was given several materials, the last one wins.
  for (const PosDef& s : m_defs) {
    engine::Material* material = &m_shared;
    for (const auto& [posId, m] : m_materials)
      if (posId == s.posId) material = m;
    Find("Pos" + std::to_string(s.posId) + "/Body")
        ->GetComponent<engine::MeshRenderer>()
        ->SetSharedMaterial(material);
  }
}

void MapWorld::InitRegistry() {
  m_unlock = std::make_unique<game::PosUnlockDataMgr>(*m_record.mutable_posunlockdata());
  m_guide = std::make_unique<game::GuideDataMgr>(*m_record.mutable_guidedata());
  // The registry is given both managers without owning them. It is stored before Init runs, so it
  // stays owned here even if Init throws.
  m_mgr = std::make_unique<game::MapEntityMgr>(*m_unlock, m_guide.get());
  m_mgr->Init();
}

// The order matters: entity shows move on first, then events are handled, and destroyed objects
// are removed last, so those destroyed in the first two steps are gone on return.
void MapWorld::Frame() {
  m_entities->Update(1.0f / 60.0f, 1.0f / 60.0f);
  m_events.Update();
  m_mapScene.ProcessDestroyed();
}

// Searches the map scene; shown entities live in a separate scene and are reached through the
// registry.
engine::GameObject* MapWorld::Find(const std::string& path) const {
  return m_mapScene.Find(path);
}

}  // namespace maptest
