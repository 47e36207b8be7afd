/*
 * Checks the registry of map positions against small scenes that MapWorld generates from PosDef
 * rows. A test sets up the save record, the materials or the scene JSON, calls Start (or LoadScene
 * and InitRegistry when a fault is expected), and then reads both the scene objects and the
 * registry's lookups. An unlock made by hand goes first to the save manager and then to the
 * registry, because the save call alone shows nothing. A Frame follows where a test looks for the
 * new entity, a handled event or the removal of a destroyed object. The type table and the guide
 * trigger are static, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "MapWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Prefab.h"
#include "game/map/EntityExtension.h"
#include "game/map/GuideBevMark.h"
#include "game/map/MapComponents.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapEntityTypeTable.h"
#include "game/playerdata/GuideStartEvent.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace {

using game::EntityType;
using maptest::MapWorld;
using maptest::PosDef;

// Reads the object's own active flag. A wrong path records a failure before false is returned, so
// an EXPECT_FALSE around this cannot pass just because the object is missing.
bool Active(MapWorld& w, const std::string& path) {
  engine::GameObject* o = w.Find(path);
  EXPECT_NE(o, nullptr) << path;
  return o && o->activeSelf();
}

// Returns the pointer the renderer holds, so callers can compare materials by identity. The
// position must exist and the scene must be loaded, since nothing here checks for null.
engine::Material* BodyMaterial(MapWorld& w, int posId) {
  return w.Find("Pos" + std::to_string(posId) + "/Body")
      ->GetComponent<engine::MeshRenderer>()
      ->sharedMaterial();
}

// Which positions a save shows unlocked and which it paints locked.
TEST(MapEntityMgrTest, ShowsFreeAndBoughtPositionsAndLocksTheRest) {
  // cost, adv and inSave are the inputs; shown is the expected result. A position that is not
  // shown must also be painted black.
  struct Case {
    const char* name;
    int posId;
    EntityType type;
    std::vector<int> cost;
    bool adv;
    bool inSave;
    bool shown;
  };
  // With no cost entry or one, a position is free. With two entries, as in {0, 60} or {1, 0}, it
  // stays locked until the save lists its id. Cases 7 and 8 have the same type, cost and adv flag,
  // so the lock on their area's rest is what separates them.
  const std::vector<Case> cases = {
      {"no cost", 1, EntityType::NorItemMachine, {}, false, false, true},
      {"one cost entry", 2, EntityType::ItemHandler, {5}, false, false, true},
      {"gold price, not bought", 3, EntityType::ItemHandler, {0, 60}, false, false, false},
      {"ad unlock, not watched", 4, EntityType::Vending, {1, 0}, false, false, false},
      {"gold price, bought", 5, EntityType::Hr, {0, 250}, false, true, true},
      {"ad unlock, watched", 6, EntityType::NorItemMachine, {1, 0}, false, true, true},
      {"free rest, rest of its area locked", 7, EntityType::Rest, {}, true, false, false},
      {"free rest in an area whose rest is open", 8, EntityType::Rest, {}, true, false, true},
  };
  std::vector<PosDef> defs;
  // Position 7 sits alone in area 0 and the others in area 1, so locking the rest of area 0
  // touches no other case.
  for (const Case& c : cases)
    defs.push_back({c.posId, c.posId == 7 ? 0 : 1, c.type, c.cost, 0, c.adv});
  MapWorld w(defs);
  // The argument is an area, not a posId. The record has to be filled before Start, which builds
  // the unlock manager from it and runs Init.
  w.record().mutable_posunlockdata()->add_listlockrestpos(0);
  for (const Case& c : cases)
    if (c.inSave) w.record().mutable_posunlockdata()->add_listunlockpos(c.posId);
  w.Start();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pos = "Pos" + std::to_string(c.posId);
    EXPECT_EQ(w.mgr().GetMapPosEntityLogic(c.posId) != nullptr, c.shown);
    EXPECT_EQ(Active(w, pos + "/Leaf"), c.shown);
    EXPECT_EQ(Active(w, pos + "/Deco"), !c.shown);
    // The map's keys are the instance ids of black copies, so finding the body's current material
    // there means the position is painted locked.
    const bool black =
        w.mgr().dicMatBlackInsIdToNorInsId().count(BodyMaterial(w, c.posId)->instanceId());
    EXPECT_EQ(black, !c.shown);
  }
  // Shown entities are filed by area half and type; view walks left the gold point alone.
  EXPECT_EQ(w.mgr().GetAreaEntityTypeLogics(1, true, EntityType::Rest).size(), 1u);
  // Positions 1 and 6 are the two machines; the gold-priced and ad-unlocked ones of other types
  // are filed elsewhere.
  EXPECT_EQ(w.mgr().GetAreaEntityTypeLogics(1, false, EntityType::NorItemMachine).size(), 2u);
  // Position 7 has this area, half and type but is locked, so it is not filed.
  EXPECT_EQ(w.mgr().GetAreaEntityTypeLogics(0, true, EntityType::Rest).size(), 0u);
  // Area 1 shows five positions (1, 2, 5, 6 and 8), yet the count is 2, which matches the two that
  // the save lists, 5 and 6.
  EXPECT_EQ(w.mgr().GetAreaUnlockCount(1), 2);
}

// Follows one position through both states. Its two-entry cost does two jobs: it keeps the
// position locked at the start and makes MapWorld generate the unlock point checked below.
TEST(MapEntityMgrTest, LockedLeavesHideAndComeBackOnUnlock) {
  MapWorld w({{1, 0, EntityType::ItemHandler, {0, 60}}});
  w.Start();
  // Locked: leaves hidden, inner nodes untouched, no-change objects shown, black body shown.
  EXPECT_FALSE(Active(w, "Pos1/Leaf"));
  EXPECT_FALSE(Active(w, "Pos1/Group/GroupLeaf"));
  EXPECT_TRUE(Active(w, "Pos1/Group"));
  EXPECT_TRUE(Active(w, "Pos1/Keep"));
  EXPECT_TRUE(Active(w, "Pos1/Deco"));
  EXPECT_TRUE(Active(w, "Pos1/Body"));
  ASSERT_NE(w.mgr().GetUnLockUi(1), nullptr);

  w.unlock().UnlockPos(1);
  w.mgr().UnLockPos(1);
  // The entity and the removal of the unlock point's object are checked after a Frame, which
  // updates the entity manager and then processes destroyed objects.
  w.Frame();
  EXPECT_TRUE(Active(w, "Pos1/Leaf"));
  EXPECT_TRUE(Active(w, "Pos1/Group/GroupLeaf"));
  EXPECT_TRUE(Active(w, "Pos1/Keep"));
  EXPECT_FALSE(Active(w, "Pos1/Deco"));
  EXPECT_EQ(BodyMaterial(w, 1), &w.sharedMaterial());
  EXPECT_NE(w.mgr().GetMapPosEntityLogic(1), nullptr);
  // The unlock point is gone with its object.
  EXPECT_EQ(w.mgr().GetUnLockUi(1), nullptr);
  EXPECT_EQ(w.Find("UnlockPoints/Unlock1"), nullptr);
}

// Black copies are kept per source material, not per position: 1 and 2 draw the shared material
// and must get one copy, while 3 draws another material and gets its own.
TEST(MapEntityMgrTest, LockedPositionsShareOneBlackCopyPerMaterial) {
  // Declared before the world so that it is destroyed after it; the world and the renderer of
  // position 3 keep a plain pointer to it.
  engine::Material other("Standard", "Other");
  other.SetColor(engine::Color{0.2f, 0.6f, 0.9f, 1.0f});
  MapWorld w({{1, 0, EntityType::NorItemMachine, {0, 10}},
              {2, 0, EntityType::NorItemMachine, {0, 20}},
              {3, 0, EntityType::ItemHandler, {0, 30}}});
  // Has to come before Start, because LoadScene hands out the materials and Init then paints from
  // them.
  w.UseMaterial(3, &other);
  w.Start();

  engine::Material* black1 = BodyMaterial(w, 1);
  EXPECT_EQ(black1, BodyMaterial(w, 2));
  EXPECT_NE(black1, &w.sharedMaterial());
  EXPECT_NE(BodyMaterial(w, 3), black1);
  // Three locked bodies but two source materials, so two copies.
  EXPECT_EQ(w.mgr().dicBlackMaterial().size(), 2u);
  EXPECT_EQ(black1->color(), (engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(BodyMaterial(w, 3)->shader(), other.shader());
  // The id map leads from a black copy back to the material it was made from.
  EXPECT_EQ(w.mgr().dicMatBlackInsIdToNorInsId().at(black1->instanceId()),
            w.sharedMaterial().instanceId());

  w.unlock().UnlockPos(2);
  w.mgr().UnLockPos(2);
  EXPECT_EQ(BodyMaterial(w, 2), &w.sharedMaterial());
  EXPECT_EQ(BodyMaterial(w, 1), black1);  // the other position keeps its silhouette
  // Both copies are still drawn after the unlock, one by position 1 and the other by position 3.
  EXPECT_EQ(w.mgr().dicBlackMaterial().size(), 2u);
}

// The last number of a row is the position it depends on: 2 needs 1, 3 and 5 need 2, and 4 needs
// 3. Unlocking 2 must therefore open the points of 3 and 5 and leave 4 closed until 3 is unlocked
// as well.
TEST(MapEntityMgrTest, UnlockingReinitialisesOnlyTheDependentPoints) {
  MapWorld w({{1, 0, EntityType::NorItemMachine, {}},
              {2, 0, EntityType::ItemHandler, {0, 40}, 1},
              {3, 0, EntityType::Vending, {0, 90}, 2},
              {4, 0, EntityType::Hr, {0, 250}, 3},
              {5, 0, EntityType::Manger, {1, 0}, 2}});
  w.Start();
  EXPECT_TRUE(Active(w, "UnlockPoints/Unlock2"));  // depends on a free position
  EXPECT_FALSE(Active(w, "UnlockPoints/Unlock3"));
  EXPECT_FALSE(Active(w, "UnlockPoints/Unlock4"));
  EXPECT_FALSE(Active(w, "UnlockPoints/Unlock5"));

  w.unlock().UnlockPos(2);
  w.mgr().UnLockPos(2);
  w.Frame();
  EXPECT_TRUE(Active(w, "UnlockPoints/Unlock3"));
  EXPECT_TRUE(Active(w, "UnlockPoints/Unlock5"));
  EXPECT_FALSE(Active(w, "UnlockPoints/Unlock4"));  // its own dependency is still locked

  w.unlock().UnlockPos(3);
  w.mgr().UnLockPos(3);
  // No Frame is run here: the dependent point becomes active inside UnLockPos itself.
  EXPECT_TRUE(Active(w, "UnlockPoints/Unlock4"));
}

// The generator and the shown entities draw from one sequence. If a is -5, b must be -6, the
// entity of position 1 must lie below that, and the entity of position 2 lower still. No starting
// value is assumed, since ids may already have been drawn in the same process.
TEST(MapEntityMgrTest, SerialIdsAreNegativeAndStrictlyDecreasing) {
  const int a = game::EntityExtension::GenerateSerialId();
  const int b = game::EntityExtension::GenerateSerialId();
  EXPECT_LT(a, 0);
  EXPECT_EQ(b, a - 1);

  MapWorld w({{1, 0, EntityType::NorItemMachine, {}}, {2, 0, EntityType::ItemHandler, {}}});
  w.Start();
  const int id1 = w.mgr().GetMapPosEntityLogic(1)->Id();
  const int id2 = w.mgr().GetMapPosEntityLogic(2)->Id();
  EXPECT_LT(id1, b);
  EXPECT_LT(id2, id1);
  EXPECT_LT(game::EntityExtension::GenerateSerialId(), id2);
}

TEST(MapEntityMgrTest, DoorsOpenUpToTheHighestReachedArea) {
  // Three areas, so that door 2 is left to prove that opening stops at the highest area reached.
  MapWorld w({{1, 0, EntityType::NorItemMachine, {}}}, 3);
  w.Start();
  w.mgr().CheckOpenDoors_Unlock();  // fresh save: area 0 is the highest
  EXPECT_NEAR(w.Door(0)->transform()->localEulerAngles().y, MapWorld::kDoorOpenY, 1e-3);
  EXPECT_NEAR(w.Door(1)->transform()->localEulerAngles().y, 0.0f, 1e-3);
  EXPECT_NEAR(w.Door(1)->transform()->localPosition().y, 0.0f, 1e-6);
  EXPECT_TRUE(w.mgr().GetAreaLockGB(1, false)->activeSelf());

  // The false selects the normal half of area 1. Its lock object goes away while the advanced
  // half's stays, and one open half is enough to open the area's door.
  w.unlock().UnlockArea(1, false);
  w.mgr().UnlockArea(1, false);
  EXPECT_FALSE(w.mgr().GetAreaLockGB(1, false)->activeSelf());
  EXPECT_TRUE(w.mgr().GetAreaLockGB(1, true)->activeSelf());
  EXPECT_NEAR(w.Door(1)->transform()->localEulerAngles().y, MapWorld::kDoorOpenY, 1e-3);
  EXPECT_NEAR(w.Door(1)->transform()->localPosition().y, -3.0f, 1e-6);  // doorType 1 slides
  EXPECT_NEAR(w.Door(2)->transform()->localEulerAngles().y, 0.0f, 1e-3);
}

// Both calls take an area, and they look at different marks: the ad unlock takes the last HR mark
// of the area, while the availability question asks about the first. With marks 2 and 3, the ad
// opens 3 and the answer stays true until 2 is open too.
TEST(MapEntityMgrTest, HrStationAdUnlockAndItsAvailability) {
  MapWorld w({{1, 0, EntityType::NorItemMachine, {}},
              {2, 1, EntityType::Hr, {0, 900}},
              {3, 1, EntityType::Hr, {0, 900}}});
  w.Start();
  EXPECT_FALSE(w.mgr().IsCanUnlockHrPos(0));  // no HR station in area 0
  EXPECT_TRUE(w.mgr().IsCanUnlockHrPos(1));

  // Unlike UnLockPos, this call records the unlock in the save itself; the test makes no UnlockPos
  // call for position 3.
  w.mgr().AdUnlockHrPos(1);  // the last HR mark of the area
  w.Frame();
  EXPECT_TRUE(w.unlock().PosIsUnlock(3));
  EXPECT_FALSE(w.unlock().PosIsUnlock(2));
  EXPECT_NE(w.mgr().GetMapPosEntityLogic(3), nullptr);
  EXPECT_TRUE(w.mgr().IsCanUnlockHrPos(1));  // asks about the first HR mark, still locked

  w.unlock().UnlockPos(2);
  w.mgr().UnLockPos(2);
  w.Frame();
  EXPECT_FALSE(w.mgr().IsCanUnlockHrPos(1));
}

// LockRestPos(0) names area 0, which holds position 1. It writes the lock to the save and hides
// the leaf at once, but the logic found for the position must be the very same object as before.
TEST(MapEntityMgrTest, RestLockRepaintsTheRestPlaceButKeepsItsEntity) {
  MapWorld w({{1, 0, EntityType::Rest, {}, 0, true}});
  w.Start();
  game::EntityLogic* rest = w.mgr().GetMapPosEntityLogic(1);
  ASSERT_NE(rest, nullptr);
  EXPECT_TRUE(Active(w, "Pos1/Leaf"));
  w.mgr().LockRestPos(0);
  EXPECT_TRUE(w.unlock().RestIsLock(0));
  EXPECT_FALSE(Active(w, "Pos1/Leaf"));
  EXPECT_EQ(w.mgr().GetMapPosEntityLogic(1), rest);
}

TEST(MapEntityMgrTest, RefreshCreatesEntitiesOnlyForUnlockedPositionsWithoutOne) {
  MapWorld w({{1, 0, EntityType::NorItemMachine, {}}, {2, 0, EntityType::ItemHandler, {0, 40}}});
  w.Start();
  // Taken after Start, so it already includes the entity of position 1. The two refreshes may add
  // one more between them, for position 2.
  const int before = w.entities().EntityCount();
  w.unlock().UnlockPos(2);  // recorded, not yet shown
  w.mgr().RefreshUnlockMapEntity();
  w.mgr().RefreshUnlockMapEntity();  // the pending show counts
  w.Frame();
  EXPECT_EQ(w.entities().EntityCount(), before + 1);
  EXPECT_NE(w.mgr().GetMapPosEntityLogic(2), nullptr);
}

// A workstation registered in the type table is what the registry shows on its positions.
class CountingLogic : public game::MapEntityLogicBase {
 public:
  // Matches the type the class is registered for in the test below.
  game::EntityType GetEntityType() const override { return game::EntityType::Vending; }
};

TEST(MapEntityMgrTest, RegisteredTypesShowTheirOwnLogicAndViewOnlyTypesShowNone) {
  // Must come before Start, where the logic for each shown position is chosen.
  game::MapEntityTypeTable::Register<game::MapEntityDataBase, CountingLogic>(EntityType::Vending);
  MapWorld w({{1, 0, EntityType::Vending, {}},
              {2, 0, EntityType::SecurityGuard, {}},
              {3, 0, EntityType::ItemHandler, {}}});
  w.Start();
  // The table is static, so the entry is removed before other tests run. The logic for position 1
  // has been created by now and is not affected.
  game::MapEntityTypeTable::Unregister(EntityType::Vending);
  EXPECT_NE(dynamic_cast<CountingLogic*>(w.mgr().GetMapPosEntityLogic(1)), nullptr);
  EXPECT_EQ(w.mgr().GetMapPosEntityLogic(2), nullptr);
  EXPECT_TRUE(Active(w, "Pos2/Leaf"));  // its view is open all the same
  EXPECT_EQ(dynamic_cast<CountingLogic*>(w.mgr().GetMapPosEntityLogic(3)), nullptr);
  EXPECT_EQ(w.mgr().GetPosEntityType(3), EntityType::ItemHandler);
}

}  // namespace

namespace {

// Searches root objects and returns a reference into the scene, so that edits land in the JSON to
// be loaded. When nothing matches, it records a failure and returns the scene itself to keep the
// reference valid.
nlohmann::json& Named(nlohmann::json& scene, const std::string& name) {
  for (nlohmann::json& o : scene["objects"])
    if (o["name"] == name) return o;
  ADD_FAILURE() << "no root object " << name;
  return scene;
}

// Looks one level down, at direct children, and falls back to the parent in the same way as Named.
nlohmann::json& Child(nlohmann::json& object, const std::string& name) {
  for (nlohmann::json& o : object["children"])
    if (o["name"] == name) return o;
  ADD_FAILURE() << "no child " << name;
  return object;
}

TEST(MapEntityMgrTest, ContentFaultsStopInitNamingTheElement) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* message;
  };
  // Each edit breaks one rule of an otherwise valid scene. The locks are listed as area 0 normal,
  // area 0 advanced, area 1 normal, area 1 advanced, so erase(3) drops the advanced lock of area
  // 1. In arrEntityMark, erase(2) drops the entry of position 3, whose table row remains.
  const std::vector<Case> cases = {
      {"two marks with one posId",
       [](nlohmann::json& s) { Named(s, "Pos2")["components"][0]["posId"] = 1; },
       "posId 1 is used by 'Pos1' and 'Pos2'"},
      {"a mark without a table row",
       [](nlohmann::json& s) { Named(s, "Pos2")["components"][0]["posId"] = 99; },
       "position 99 of 'Pos2' has no AreaPos row"},
      {"two unlock points for one position",
       [](nlohmann::json& s) {
         Child(Named(s, "UnlockPoints"), "Unlock3")["components"][0]["targetPosId"] = 2;
       },
       "targetPosId 2 is named by 'UnlockPoints/Unlock2' and 'UnlockPoints/Unlock3'"},
      {"an area half without its lock",
       [](nlohmann::json& s) { Named(s, "Map")["components"][0]["arrMapAreaLockMark"].erase(3); },
       "area 1 has no advanced lock object"},
      {"an unlock point for a position without a row",
       [](nlohmann::json& s) {
         Child(Named(s, "UnlockPoints"), "Unlock3")["components"][0]["targetPosId"] = 99;
       },
       "unlock point 'UnlockPoints/Unlock3' targets position 99, which has no AreaPos row"},
      {"a table row whose position is not on the map",
       [](nlohmann::json& s) { Named(s, "Map")["components"][0]["arrEntityMark"].erase(2); },
       "AreaPos row of position 3 has no mark on the map"},
      {"an area unlock point outside the areas",
       [](nlohmann::json& s) {
         // The world has the default two areas, 0 and 1, so index 5 is out of range.
         s["objects"].push_back({{"name", "AreaGate"},
                                 {"components",
                                  {{{"type", "AreaUnlockBev"},
                                    {"id", "gate"},
                                    {"areaIndex", 5},
                                    {"bIsAdv", false}}}}});
         Named(s, "Map")["components"][0]["arrAreaUnlockBev"] = {{{"ref", "gate"}}};
       },
       "area unlock point 'AreaGate' names area 5, outside the 2 areas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapWorld w({{1, 0, EntityType::NorItemMachine, {}},
                {2, 0, EntityType::ItemHandler, {0, 40}},
                {3, 1, EntityType::Hr, {0, 90}}});
    w.editScene = c.edit;
    // Loading has to succeed with the fault in place; it is Init that must reject it. That is why
    // the two halves of Start are called separately.
    w.LoadScene();
    try {
      // When Init throws, the world already owns the registry object. The null Instance() below
      // therefore shows that neither construction nor a failed Init publishes it.
      w.InitRegistry();
      ADD_FAILURE() << "Init accepted the scene";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The scene is checked before anything is built: no registry is left to be reached.
    EXPECT_EQ(game::MapEntityMgr::Instance(), nullptr);
  }
}

TEST(MapEntityMarkTest, BuildsItsMapsAndRefusesRepeatedSubPoints) {
  engine::ComponentRegistry registry;
  game::RegisterMapComponents(registry);
  // secondType is pasted in as a JSON number. The first sub-point always has type 1, so "3" gives
  // two different sub-points and "1" a repeated one.
  const auto scene = [](const char* secondType) {
    return nlohmann::json::parse(std::string(R"({"objects": [{"name": "Pos", "components": [
        {"type": "MapEntityMark", "posId": 4, "entityType": 2,
         "listTransInfos": [{"tsType": 1, "ts": {"ref": "a"}}, {"tsType": )") +
                                 secondType + R"(, "ts": {"ref": "b"}}],
         "listDirInfo": [{"dirType": 1, "dir": [0, 0, -1]}]}],
      "children": [{"id": "a", "name": "A"}, {"id": "b", "name": "B"}]}]})");
  };
  const auto good = engine::Prefab::FromJson(scene("3"), "good", registry);
  ASSERT_TRUE(good.ok()) << good.error.ToString();
  engine::Scene s;
  ASSERT_TRUE(s.Populate(*good.prefab));
  const auto* mark = s.Find("Pos")->GetComponent<game::MapEntityMark>();
  EXPECT_EQ(mark->GetTrans(game::TransType::ItemInPos), s.Find("Pos/A")->transform());
  EXPECT_EQ(mark->GetTrans(game::TransType::ItemOutPUtPlacePos), s.Find("Pos/B")->transform());
  EXPECT_EQ(mark->GetTrans(game::TransType::NoInItemTip), nullptr);
  EXPECT_EQ(mark->GetDir(game::DirType::ItemOutPos), engine::Vector3(0, 0, -1));

  // The repeat is refused while the prefab is read, before any scene or registry exists.
  const auto repeated = engine::Prefab::FromJson(scene("1"), "repeated", registry);
  ASSERT_FALSE(repeated.ok());
  EXPECT_NE(repeated.error.ToString().find("sub-point ItemInPos listed twice"), std::string::npos)
      << repeated.error.ToString();
}

}  // namespace

namespace {

TEST(MapEntityMgrTest, GuideGraphsAreFiledAndStartedWithTheirMarks) {
  std::vector<Msg::GuideType> triggered;
  // The callback is static and captures a local vector by reference. It is set before Start so
  // that it sees what Init triggers, and cleared after Start so that it cannot outlive the vector.
  game::MapEntityMgr::SetGuideTrigger([&](Msg::GuideType t) { triggered.push_back(t); });
  MapWorld w({{1, 0, EntityType::NorItemMachine, {}}});
  w.record().mutable_guidedata()->add_listfinishguide(Msg::RestPos);
  w.editScene = [](nlohmann::json& s) {
    nlohmann::json guides = nlohmann::json::array();
    for (int type : {Msg::NewBie, Msg::UnlockArea1, Msg::RestPos})
      guides.push_back({{"id", "g" + std::to_string(type)},
                        {"name", "Guide" + std::to_string(type)},
                        {"components",
                         {{{"type", "GuideBevMark"},
                           {"id", "g" + std::to_string(type) + ".bev"},
                           {"guideType", type},
                           {"enabled", false}}}}});
    s["objects"].push_back({{"name", "Guides"}, {"children", guides}});
    s["objects"].push_back(
        {{"id", "ceo"},
         {"name", "Ceo"},
         {"components", {{{"type", "GuideGbMark"}, {"id", "ceo.mark"}, {"markType", 1}}}}});
    nlohmann::json& root = Named(s, "Map")["components"][0];
    // These ids are the ones built above from the enum values: 1 for NewBie, 4 for UnlockArea1 and
    // 5 for RestPos.
    root["arrGuideBevMark"] = {{{"ref", "g1.bev"}}, {{"ref", "g4.bev"}}, {{"ref", "g5.bev"}}};
    root["arrGuideGbMark"] = {{{"ref", "ceo.mark"}}};
  };
  w.Start();
  game::MapEntityMgr::SetGuideTrigger({});

  EXPECT_EQ(triggered, std::vector<Msg::GuideType>{Msg::NewBie});
  EXPECT_EQ(w.Find("Guides/Guide5"), nullptr);  // finished: destroyed
  game::GuideBevMark* bev = w.mgr().GetGuideBev(Msg::UnlockArea1);
  ASSERT_NE(bev, nullptr);
  EXPECT_FALSE(bev->gameObject()->activeSelf());
  EXPECT_EQ(w.mgr().GetGuideMarkGB(game::MarkType::Ceo), w.Find("Ceo"));

  auto* start = game::GuideStartEvent::Create();
  start->guideType = Msg::UnlockArea1;
  game::GameEntry::Event().Fire(nullptr, start);
  // Runs the event pool's update, so the start event has been handled before the checks.
  w.Frame();
  EXPECT_TRUE(bev->gameObject()->activeSelf());
  EXPECT_TRUE(bev->enabled());
  // Starting the graph also fills its "Ceo" variable with the transform of the object marked as
  // Ceo.
  EXPECT_EQ(bev->GetVariableValue<engine::Transform*>("Ceo"), w.Find("Ceo")->transform());
  EXPECT_FALSE(w.mgr().GetGuideBev(Msg::NewBie)->gameObject()->activeSelf());
}

}  // namespace
