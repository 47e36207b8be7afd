/*
 * Builds the world the staff tests run in: config tables, a headless application, player data, a
 * room with desk and rest place, and staff on request. The constructor goes from tables to
 * services to scene, because each stage uses the one before, and the destructor takes the world
 * apart again. Staff made by ShowStaff are kept in a list that a frame hook updates, so running
 * frames is what moves their countdowns.
 */
#include "StaffWorld.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/app/FrameStep.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/SceneManager.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/MapComponents.h"
#include "game/map/MapEntityMark.h"
#include "game/map/rest/RestLogic.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffEntityData.h"
#include "game/staff/MakerStaffEntityLogic.h"
#include "game/staff/MakerStaffTrigger.h"
#include "game/staff/StaffComponents.h"

namespace stafftest {
namespace {

// Adds one buff row per value and cost pair, with ids and levels counting up together. For area 0
// starting at 300, level 0 is row 300 with value 2000 and level 1 is row 301 with value 1000.
void AddDispose(ConfigPB::Table& table, int area, int firstId,
                std::initializer_list<std::pair<int, int>> valueCosts) {
  int level = 0;
  for (const auto& [value, cost] : valueCosts) {
    ConfigPB::Buff* row = table.add_buff();
    row->set_buffid(firstId + level);
    row->set_areaid(area);
    row->set_effecttype(ConfigPB::BuffEffectWorkersDispose);
    row->set_bufflevel(level);
    row->set_buffvalue(value);
    row->set_cost(cost);
    ++level;
  }
}

engine::Scene& Persistent() {
  return game::GameEntry::Scene().PersistentScene();
}

// The position is relative to the parent, so the offsets given in ShowStaff stay the same wherever
// the staff stands.
engine::GameObject* NewChild(engine::GameObject* parent, const char* name,
                             const engine::Vector3& local = engine::Vector3(0.0f)) {
  engine::GameObject* child = Persistent().CreateGameObject(name, parent->transform());
  child->transform()->SetLocalPosition(local);
  return child;
}

}  // namespace

StaffWorld::StaffWorld() : m_dir("staff-world") {
  using Key = game::DTPlayer::DTPlayerValueKey;
  // Every known key gets a row, so no lookup by key comes up empty; all but the entity path share
  // the value 10.
  for (Key key : game::DTPlayer::AllKeys()) {
    ConfigPB::Player* row = m_table.add_player();
    row->set_key(std::string(game::DTPlayer::KeyName(key)));
    row->set_value(key == Key::EntityPath ? "Assets/Res/EntityRes/Player" : "10");
  }
  for (int area = 0; area < 2; ++area) {
    ConfigPB::AreaInfo* info = m_table.add_areainfo();
    info->set_areaid(area);
    info->set_makerstaffpath("Assets/Res/EntityRes/MakerStaff");
  }
  AddDispose(m_table, 0, 300, {{2000, 5}, {1000, 0}});
  AddDispose(m_table, 1, 310, {{2000, 0}});
  // The pointer is passed on to the rest data further down. It stays valid because the table owns
  // the row and no area position is added after it.
  ConfigPB::AreaPos* restRow = m_table.add_areapos();
  restRow->set_posid(12);
  restRow->set_areaid(0);
  restRow->set_isinadvarea(true);

  engine::ApplicationOptions options;
  options.dataDir = m_dir.path();
  options.contentRoot = std::string(STACKWORKS_SOURCE_DIR) + "/tests/game/staff/fixtures/content";
  options.consoleLog = false;
  // A fixed seed gives each world the same random sequence at the start.
  options.seed = 7;
  m_app = std::make_unique<engine::Application>(options);
  m_driver = std::make_unique<engine::HeadlessDriver>(*m_app, kDt);
  // Has to come before the first use of GameEntry below, and the component types are registered
  // before the fixture that uses them is loaded.
  game::GameEntry::InitBuiltinComponents(m_app->Services());
  game::RegisterMapComponents();
  game::RegisterStaffComponents();
  game::GameEntry::Entity().AddEntityGroup("Map", 36000.0f, 256, 36000.0f, 1);

  // The tables are in place before the player data is initialised.
  m_dtPlayer = std::make_unique<game::DTPlayer>(m_table.player());
  m_dtAreaInfo = std::make_unique<game::DTAreaInfo>(m_table.areainfo());
  m_dtBuff = std::make_unique<game::DTBuff>(m_table.buff());
  m_playerData = std::make_unique<game::PlayerDataMgr>();
  m_playerData->Init();

  const std::string fixture =
      std::string(STACKWORKS_SOURCE_DIR) + "/tests/game/staff/fixtures/RestRoom.json";
  engine::PrefabLoadResult loaded = engine::Prefab::LoadFile(fixture);
  // Throwing here stops the test with the path in the message, instead of going on with a null
  // prefab.
  if (!loaded.prefab) throw std::runtime_error("fixture " + fixture + " failed to load");
  Persistent().Populate(*loaded.prefab);
  m_desk = Persistent().Find("Desk")->transform();

  auto* mark = Persistent().Find("RestPlace")->GetComponent<game::MapEntityMark>();
  mark->BuildMaps();
  auto restData =
      std::make_shared<game::RestData>(-12, "Assets/Res/EntityRes/MapEmptyEntity", mark, restRow);
  m_rest = Persistent().CreateGameObject("rest")->AddComponent<game::RestLogic>();
  // std::any matches the exact stored type, so the pointer is converted to the base type
  // EntityData before it is wrapped.
  m_rest->OnShow(std::any(std::static_pointer_cast<game::EntityData>(restData)));
  // Only area 0 has a rest place. The finder holds this world's pointer, so the destructor clears
  // it first.
  game::RestLogic::SetFinder([this](int area) { return area == 0 ? m_rest : nullptr; });

  // A recognisable starting value: a test can later see whether a staff wrote to the shared
  // material.
  m_ring.SetFloat("_Progress", 0.5f);
  // Updates staff in the order they were shown, once per frame. The hook reads the list on each
  // run, so staff added later are included.
  m_app->AddHook(engine::FrameStep::Procedure, [this](float dt, float unscaledDt) {
    for (game::MakerStaffEntityLogic* staff : m_staff) staff->OnUpdate(dt, unscaledDt);
  });
}

StaffWorld::~StaffWorld() {
  game::RestLogic::SetFinder(nullptr);
  if (m_playerData) m_playerData->UnInit();
  game::GameEntry::Clear();
  // The driver was built on a reference to the application, so it goes first. Player data and
  // tables follow once the application is gone, with the tables last.
  m_driver.reset();
  m_app.reset();
  m_playerData.reset();
  m_dtBuff.reset();
  m_dtAreaInfo.reset();
  m_dtPlayer.reset();
}

game::PosUnlockDataMgr& StaffWorld::unlock() {
  return m_playerData->PosUnlockDataMgr();
}

// Uses the scene as it is now, so it is called after the room is loaded. A failed bake throws
// rather than leaving staff without a mesh.
void StaffWorld::BakeNav() {
  std::string error;
  if (!game::GameEntry::Services().nav->Bake(Persistent(), &error))
    throw std::runtime_error("navigation bake failed: " + error);
}

// Builds by hand the object tree the staff logic works on. The child names are the ones the tests
// look up through Child, so they have to match exactly.
game::MakerStaffEntityLogic& StaffWorld::ShowStaff(const StaffSetup& setup) {
  engine::GameObject* root = Persistent().CreateGameObject("staff");
  engine::GameObject* body = NewChild(root, "Body");
  body->AddComponent<engine::Animator>();
  NewChild(root, "NeedCoffee", engine::Vector3(0.5f, 2.0f, 0.0f));
  NewChild(root, "Sleep", engine::Vector3(0.0f, 2.0f, 0.0f));
  NewChild(root, "BelazyingTip", engine::Vector3(0.0f, 2.5f, 0.0f));
  engine::GameObject* ring = NewChild(root, "BelazyCD", engine::Vector3(0.0f, 2.5f, 0.0f));
  // Every staff starts with the same shared ring material, which lets a test check that each one
  // makes its own.
  NewChild(ring, "Progress")->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&m_ring);
  NewChild(root, "CoffeePlace", engine::Vector3(0.0f, 1.0f, 0.5f));
  NewChild(root, "WorkingEffect");
  auto* sphere = root->AddComponent<engine::SphereCollider>();
  sphere->SetTrigger(true);
  root->AddComponent<game::MakerStaffTrigger>();
  // Sphere, trigger and the optional agent are added before the logic, so they are already present
  // when OnInit and OnShow run.
  if (setup.agent) root->AddComponent<engine::NavMeshAgent>();

  // Ids count down from -100 with the number of staff shown: -100, -101 and so on, so staff in one
  // world don't share an id.
  auto data = std::make_shared<game::MakerStaffEntityData>(-100 - static_cast<int>(m_staff.size()),
                                                           "Assets/Res/EntityRes/MakerStaff");
  data->areaIndex = setup.area;
  // The countdown starts full, as it does in data built by the spawner.
  data->coffeeCD = data->coffeeInterval = setup.coffeeInterval;
  data->beLazyCD = data->beLazyInterval = setup.beLazyInterval;
  data->attachTs = m_desk;
  data->staffIndex = 0;
  auto* logic = root->AddComponent<game::MakerStaffEntityLogic>();
  logic->OnInit(std::any());
  logic->OnShow(std::any(std::static_pointer_cast<game::EntityData>(data)));
  // Added after OnShow, so the frame hook never updates a staff that hasn't been shown.
  m_staff.push_back(logic);
  return *logic;
}

engine::GameObject* StaffWorld::Child(game::MakerStaffEntityLogic& staff,
                                      const std::string& name) const {
  engine::Transform* t = staff.transform()->Find(name);
  return t ? t->gameObject() : nullptr;
}

}  // namespace stafftest
