/*
 * Builds a small playable map in memory from the point definitions and runs the game's managers on
 * it. MakeTable and SceneJson turn the same definitions into data tables and a scene, and the
 * constructor loads both before it starts the player data, gameplay and map managers. Object names
 * in the scene are made from position ids and area suffixes, and the lookups rebuild those names
 * to find the components. Teardown stops the managers in reverse order while the application is
 * still alive.
 */
#include "UnlockWorld.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/framework/ReferencePool.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTItemStack.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/EntityType.h"
#include "game/map/MapComponents.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerComponents.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace unlocktest {
namespace {

using nlohmann::json;

// Wraps an id as {"ref": id}, the form in which a component field names another object or
// component of the scene. The id must match an "id" written elsewhere in SceneJson.
json Ref(const std::string& id) {
  return json{{"ref", id}};
}

json Vec(const engine::Vector3& v) {
  return json::array({v.x, v.y, v.z});
}

json Trigger() {
  return {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2.0, 2.0, 2.0}}};
}

// The row's key text comes from KeyName, so it follows the enum, and values are stored as text
// even when they are numbers.
void AddPlayerValue(ConfigPB::Table& table, game::DTPlayer::DTPlayerValueKey key,
                    const std::string& value) {
  ConfigPB::Player* row = table.add_player();
  row->set_key(std::string(game::DTPlayer::KeyName(key)));
  row->set_value(value);
}

// Rows are written for buff level 0 alone, the same level as the item stack rows, so a test that
// raises a level needs further rows.
void AddBuff(ConfigPB::Table& table, int id, int area, ConfigPB::BuffEffectType effect, int value) {
  ConfigPB::Buff* row = table.add_buff();
  row->set_buffid(id);
  row->set_areaid(area);
  row->set_effecttype(effect);
  row->set_bufflevel(0);
  row->set_buffvalue(value);
}

}  // namespace

UnlockWorld::UnlockWorld(const std::filesystem::path& dataDir, std::vector<PointDef> points,
                         std::vector<AreaPointDef> areaPoints, Prices prices)
    : m_points(std::move(points)), m_areaPoints(std::move(areaPoints)), m_prices(prices) {
  // MakeTable reads m_points and m_prices, so it runs after the initialiser list has filled them.
  // The table is declared ahead of the DT objects built from it and is therefore destroyed after
  // them.
  m_table = MakeTable();
  engine::ApplicationOptions options;
  options.dataDir = dataDir;
  options.contentRoot = std::string(STACKWORKS_SOURCE_DIR) + "/content";
  options.consoleLog = false;
  m_app = std::make_unique<engine::Application>(options);
  m_driver = std::make_unique<engine::HeadlessDriver>(*m_app);
  // The services have to be in place before GameEntry::Scene() is used below, and the component
  // types are registered before the scene is populated, because its JSON names them by string.
  game::GameEntry::InitBuiltinComponents(m_app->Services());
  game::RegisterMapComponents();
  game::RegisterPlayerComponents();

  m_dtPlayer = std::make_unique<game::DTPlayer>(m_table.player());
  m_dtAreaInfo = std::make_unique<game::DTAreaInfo>(m_table.areainfo());
  m_dtAreaPos = std::make_unique<game::DTAreaPos>(m_table.areapos());
  m_dtBuff = std::make_unique<game::DTBuff>(m_table.buff());
  m_dtItem = std::make_unique<game::DTItem>(m_table.item());
  m_dtItemStack = std::make_unique<game::DTItemStack>(m_table.itemstack());

  const engine::PrefabLoadResult loaded =
      engine::Prefab::FromJson(json::parse(SceneJson()), "unlock test map");
  // Parsing and populating report errors separately. Either one throws, so a test can't carry on
  // with a half-built map.
  if (!loaded.ok()) throw std::runtime_error("unlock test map: " + loaded.error.ToString());
  engine::LoadError error;
  if (!game::GameEntry::Scene().PersistentScene().Populate(*loaded.prefab, &error))
    throw std::runtime_error("unlock test map: " + error.ToString());

  // The managers start once the scene holds its marks and points, with player data ahead of
  // gameplay and the map. The destructor stops them in the opposite order.
  m_playerData = std::make_unique<game::PlayerDataMgr>();
  m_playerData->Init();
  m_gamePlay = std::make_unique<game::GamePlayMgr>();
  m_gamePlay->Init();
  m_map = std::make_unique<game::MapEntityMgr>();
  m_map->Init();
  // The player does not have to exist straight after Init, so up to 10 frames are run until its
  // logic appears. The condition is checked before each frame, so none is spent if the player is
  // already there.
  for (int frame = 0; frame < 10 && !m_gamePlay->GetPlayerEntityLogic(); ++frame) RunFrames(1);
  m_player = m_gamePlay->GetPlayerEntityLogic();
  if (!m_player) throw std::runtime_error("the player character was not shown");
  RunFrames(2);
}

// UnInit runs while the application still exists. The application is then destroyed before the
// manager objects, so code that runs during its teardown can still reach them, and the GameEntry
// state is cleared last.
UnlockWorld::~UnlockWorld() {
  if (m_map) m_map->UnInit();
  if (m_gamePlay) m_gamePlay->UnInit();
  if (m_playerData) m_playerData->UnInit();
  m_app.reset();
  m_map.reset();
  m_gamePlay.reset();
  m_playerData.reset();
  game::GameEntry::Clear();
}

ConfigPB::Table UnlockWorld::MakeTable() const {
  using Key = game::DTPlayer::DTPlayerValueKey;
  ConfigPB::Table table;
  // Each key gets a row, so no player value is missing from the table; those not named below hold
  // 10.
  for (Key key : game::DTPlayer::AllKeys()) {
    std::string value = "10";
    if (key == Key::EntityPath) value = "Assets/Res/EntityRes/Player";
    if (key == Key::MoveSpeed) value = "500";
    if (key == Key::PlayerGiveItemSpeed) value = "50";
    AddPlayerValue(table, key, value);
  }
  for (int area = 0; area < 2; ++area) {
    ConfigPB::AreaInfo* info = table.add_areainfo();
    info->set_areaid(area);
    // Each area gets one price: gold for the advanced half of area 0, normal items for the normal
    // half of area 1. The other price field stays at its protobuf default.
    if (area == 0) info->set_advareaunlockcoset(m_prices.area0AdvGold);
    if (area == 1) info->set_norareaunlockcost(m_prices.area1NormalItems);
    for (ConfigPB::ItemType type : {ConfigPB::NorItem, ConfigPB::AdvItem, ConfigPB::Money}) {
      ConfigPB::Item* item = table.add_item();
      item->set_areaid(area);
      item->set_itemtype(type);
      for (float v : {0.45f, 0.45f, 0.3f}) item->add_size(v);
    }
    // Ids stay unique across areas through the factor of 100: area 0 has buffs 1 and 2, area 1 has
    // 101 and 102.
    AddBuff(table, 100 * area + 1, area, ConfigPB::BuffEffectLeadingCapacity, 20);
    AddBuff(table, 100 * area + 2, area, ConfigPB::BuffEffectLeadingCollect, 50);
    ConfigPB::ItemStack* stack = table.add_itemstack();
    stack->set_area(area);
    stack->set_bufflevel(0);
    stack->set_normax(10);
    stack->set_advmax(10);
    stack->set_norspace(1);
    stack->set_advspace(1);
  }
  // Each position belongs to area 0 whatever its coordinates are. The cost list is copied in
  // order, so {0, 10} becomes two unlockcost entries, 0 then 10.
  for (const PointDef& p : m_points) {
    ConfigPB::AreaPos* row = table.add_areapos();
    row->set_posid(p.posId);
    row->set_areaid(0);
    row->set_unlocktip(p.tip);
    for (int c : p.cost) row->add_unlockcost(c);
    if (!p.producesNothing) {
      row->set_pitchspeed(1000);
      row->set_pitchmoneysinglevalue(5);
      row->set_pitchcostcount(1);
    }
  }
  return table;
}

// The marks, points, areaPoints and locks arrays gather references while the objects are written,
// and MapRoot takes them at the end. Ids carry the position id or area suffix, so several points
// can share child names such as "Progress" without their references colliding.
std::string UnlockWorld::SceneJson() const {
  json objects = json::array(), marks = json::array(), points = json::array();
  json areaPoints = json::array(), locks = json::array();
  for (const PointDef& p : m_points) {
    const std::string k = std::to_string(p.posId);
    // The extra braces around the component matter: nlohmann reads a list of string-keyed pairs as
    // an object, so one more level is needed to get an array holding a single object.
    objects.push_back({{"name", "Pos" + k},
                       {"transform", {{"position", {0.0, 0.0, -40.0}}}},
                       {"components",
                        {{{"type", "MapEntityMark"},
                          {"id", "mark" + k},
                          {"posId", p.posId},
                          {"entityType", static_cast<int>(game::EntityType::Leader)},
                          {"listTransInfos", json::array()},
                          {"listLockBlackGb", json::array()},
                          {"listLockNoChangeGB", json::array()},
                          {"listUnLockHideGb", json::array()}}}},
                       {"children", {{{"name", "Body"}}}}});
    marks.push_back(Ref("mark" + k));
    // Kept in its own variable because unLockPlayerPos is added below for some points only; for
    // the rest the key is absent.
    json bev = {{"type", "MapUnLockUiBev"},
                {"id", "bev" + k},
                {"targetPosId", p.posId},
                {"progressImg", Ref("progress" + k)},
                {"remainingGold", Ref("remaining" + k)},
                {"tPosTip", Ref("tip" + k)},
                {"gbPlayAd", Ref("playad" + k)},
                {"gbNoAdTip", Ref("noad" + k)},
                {"imgCost", Ref("cost" + k)}};
    json children = {
        {{"name", "Progress"},
         {"id", "progress" + k},
         {"components", {{{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 0.0}}}}},
        {{"name", "Remaining"}, {"id", "remaining" + k}, {"components", {{{"type", "Text"}}}}},
        {{"name", "Tip"}, {"id", "tip" + k}, {"components", {{{"type", "Text"}}}}},
        {{"name", "PlayAd"}, {"id", "playad" + k}},
        {{"name", "NoAd"}, {"id", "noad" + k}},
        {{"name", "Cost"}, {"id", "cost" + k}, {"components", {{{"type", "Image"}}}}}};
    if (p.hasPlayerPos) {
      bev["unLockPlayerPos"] = Ref("playerpos" + k);
      // A child's position is relative to its parent, so the point's own position is subtracted.
      // With the point at (-6, 0, -6) and the spot at (-4, 0, -6) the child is written at (2, 0,
      // 0).
      children.push_back({{"name", "PlayerPos"},
                          {"id", "playerpos" + k},
                          {"transform", {{"position", Vec(p.playerPos - p.at)}}}});
    }
    objects.push_back({{"name", "Unlock" + k},
                       {"transform", {{"position", Vec(p.at)}}},
                       {"components", {bev, Trigger()}},
                       {"children", children}});
    points.push_back(Ref("bev" + k));
  }
  for (const AreaPointDef& a : m_areaPoints) {
    // The suffix joins the area index and the half, such as "0A" or "1N". AreaPoint builds the
    // same text, so the two must change together.
    const std::string k = std::to_string(a.areaIndex) + (a.bIsAdv ? "A" : "N");
    json stages = json::array(), stageRefs = json::array();
    // Stages count from 1, and stageRefs keeps that order. The stages array later takes the
    // Progress and Remaining children as well, while stageRefs holds the stage objects alone.
    for (int i = 1; i <= a.stages; ++i) {
      stages.push_back(
          {{"name", "Stage" + std::to_string(i)}, {"id", "stage" + k + std::to_string(i)}});
      stageRefs.push_back(Ref("stage" + k + std::to_string(i)));
    }
    stages.push_back({{"name", "Progress"},
                      {"id", "aprogress" + k},
                      {"components", {{{"type", "Image"}, {"imageType", "Filled"}}}}});
    stages.push_back(
        {{"name", "Remaining"}, {"id", "aremaining" + k}, {"components", {{{"type", "Text"}}}}});
    objects.push_back({{"name", "AreaUnlock" + k},
                       {"transform", {{"position", Vec(a.at)}}},
                       {"components",
                        {{{"type", "AreaUnlockBev"},
                          {"id", "abev" + k},
                          {"areaIndex", a.areaIndex},
                          {"bIsAdv", a.bIsAdv},
                          {"progressImg", Ref("aprogress" + k)},
                          {"remainingCount", Ref("aremaining" + k)},
                          {"listProgressViewGB", stageRefs}},
                         Trigger()}},
                       {"children", stages}});
    areaPoints.push_back(Ref("abev" + k));
  }
  // All four halves, 0N, 0A, 1N and 1A, get a lock mark, whether or not the test placed an unlock
  // point for them.
  for (int area = 0; area < 2; ++area) {
    for (int adv = 0; adv < 2; ++adv) {
      const std::string k = std::to_string(area) + (adv ? "A" : "N");
      objects.push_back({{"name", "Lock" + k},
                         {"components",
                          {{{"type", "MapAreaLockMark"},
                            {"id", "lock" + k},
                            {"areaIndex", area},
                            {"bIsAdv", adv == 1}}}}});
      locks.push_back(Ref("lock" + k));
    }
  }
  // The marks are listed by rising x: -10 and 10 bound area 0, 14 and 34 bound area 1. The strip
  // from 10 to 14 lies in neither area.
  objects.push_back(
      {{"name", "AreaRange"},
       {"components",
        {{{"type", "AreaRangeMark"},
          {"listAreaTransPosXMark", {Ref("m0"), Ref("m1"), Ref("m2"), Ref("m3")}}}}},
       {"children",
        {{{"name", "A0"}, {"id", "m0"}, {"transform", {{"position", {-10, 0, 0}}}}},
         {{"name", "B0"}, {"id", "m1"}, {"transform", {{"position", {10, 0, 0}}}}},
         {{"name", "B1"}, {"id", "m2"}, {"transform", {{"position", {14, 0, 0}}}}},
         {{"name", "A1"}, {"id", "m3"}, {"transform", {{"position", {34, 0, 0}}}}}}}});
  // Written after the loops because the reference arrays are copied by value here; anything pushed
  // to them later would not reach the root. The born positions follow area order, and the second,
  // at x = 24, is the middle of area 1.
  objects.push_back(
      {{"name", "MapRoot"},
       {"components",
        {{{"type", "MapEntityRoot"},
          {"arrEntityMark", marks},
          {"arrMapUnLockUi", points},
          {"arrMapAreaLockMark", locks},
          {"arrAreaUnlockBev", areaPoints},
          {"bornPosition", {Ref("born0"), Ref("born1")}}}}},
       {"children",
        {{{"name", "Born0"}, {"id", "born0"}, {"transform", {{"position", {0, 0, 2}}}}},
         {{"name", "Born1"}, {"id", "born1"}, {"transform", {{"position", {24, 0, 2}}}}}}}});
  objects.push_back({{"name", "splash(Clone)"}});
  return json{{"objects", objects}}.dump();
}

void UnlockWorld::Walk(engine::Vector2 dir, float seconds) {
  // Adding 0.5 rounds to the nearest frame: 0.33 s is 19.8 frames and gives 20, where plain
  // truncation would give 19.
  const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
  for (int i = 0; i < frames; ++i) {
    // The direction is set again before each frame. The stop comes after the last one, and no
    // further frame is run here.
    m_gamePlay->RefreshPlayerMoveDir(dir);
    RunFrames(1);
  }
  m_gamePlay->StopPlayerMove();
}

void UnlockWorld::Save() {
  m_playerData->SavePlayerDataToDrive();
}

void UnlockWorld::GiveAdvItems(int count) {
  for (int i = 0; i < count; ++i) {
    // Cleared ahead of each item, so a collect cooldown left by the previous one does not count
    // against the next.
    m_player->Data().CollectItemCD = 0.0f;
    auto* record = engine::ReferencePool::Acquire<game::AreaItemRenderData>();
    // A record from the pool keeps the type of its last use, so the type has to be set each time.
    // The record then goes to the player and is not released here.
    record->itemType = ConfigPB::AdvItem;
    record->currPosRot = game::ItemPosRotInfo(m_player->transform()->position());
    m_player->AddItemRenderData(record, 0);
  }
}

game::NormalDataMgr& UnlockWorld::normal() {
  return m_playerData->NormalDataMgr();
}

game::PosUnlockDataMgr& UnlockWorld::unlock() {
  return m_playerData->PosUnlockDataMgr();
}

engine::GameObject* UnlockWorld::Find(const std::string& path) const {
  return game::GameEntry::Scene().PersistentScene().Find(path);
}

// Finds the object by the name SceneJson gave it, "Unlock7" for position 7. An id that was never
// placed gives null, the same as a destroyed point.
game::MapUnLockUiBev* UnlockWorld::Point(int posId) const {
  engine::GameObject* object = Find("Unlock" + std::to_string(posId));
  return object ? object->GetComponent<game::MapUnLockUiBev>() : nullptr;
}

game::AreaUnlockBev* UnlockWorld::AreaPoint(int areaIndex, bool bIsAdv) const {
  engine::GameObject* object =
      Find("AreaUnlock" + std::to_string(areaIndex) + (bIsAdv ? "A" : "N"));
  return object ? object->GetComponent<game::AreaUnlockBev>() : nullptr;
}

engine::Vector3 UnlockWorld::PlayerPos() const {
  return m_player->transform()->position();
}

}  // namespace unlocktest
