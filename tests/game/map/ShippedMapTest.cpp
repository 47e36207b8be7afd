/*
 * Loads the shipped Game.json scene and the compiled DataTable files into a fixture, then checks
 * that the two agree and that the map can be played. The table rows say which positions exist,
 * what they cost and where they belong, while the marks gathered by the scene's MapEntityRoot say
 * what stands in the scene. posId joins the two sides. Later tests bake navigation data from the
 * same scene to prove that staff can reach their points, and run the map manager on an empty save
 * record. A failure therefore usually points to content or to the code that reads it, and the
 * messages name the position at fault.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "engine/anim/AnimComponents.h"
#include "engine/app/EngineComponents.h"
#include "engine/bt/BtComponents.h"
#include "engine/core/Paths.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavQuery.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiComponents.h"
#include "game/camera/CameraComponents.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTPlayer.h"
#include "game/datatable/TableTool.h"
#include "game/guide/GuideActions.h"
#include "game/map/AreaRangeMark.h"
#include "game/map/GuideBevMark.h"
#include "game/map/GuideGbMark.h"
#include "game/map/MapAreaLockMark.h"
#include "game/map/MapComponents.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/map/workstations/Workstations.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/GameLauncher.h"
#include "game/ui/UIFormComponents.h"

namespace {

using game::EntityType;
using game::TransType;
namespace fs = std::filesystem;

// The sub-points each workstation reads, and the ones whose children it reads.
struct Needs {
  // Each of these must be found through GetTrans and must lie under the mark's own transform. A
  // point without children is accepted here.
  std::vector<TransType> trans;
  std::vector<TransType> parents;  // must have at least one child
  bool outDir = false;             // reads the ItemOutPos direction
};

// Holds the expectations for the first test, built once on the first call and shared by reference
// after that. A type without an entry has no sub-points to check. AdvItemMachine lists
// ItemMachineGetOutPosParent among the plain points and not among the parents, so there the parent
// may be childless, while for NorItemMachine it needs at least one child.
const std::map<EntityType, Needs>& RequiredSubPoints() {
  using T = TransType;
  static const std::map<EntityType, Needs> needs = {
      {EntityType::NorItemMachine,
       {{T::ItemOutPutStartPos, T::ItemOutPUtPlacePos, T::PlayerGetItemTrigger, T::FullOutTip},
        {T::ItemMachineGetOutPosParent},
        true}},
      {EntityType::AdvItemMachine,
       {{T::ItemInPos, T::ItemOutPutStartPos, T::ItemOutPUtPlacePos, T::PlayerGetItemTrigger,
         T::PlayerPutItemTrigger, T::EntityMainViewGB, T::ItemMachineGetOutPosParent, T::FullOutTip,
         T::NoInItemTip},
        {},
        true}},
      {EntityType::ItemHandler,
       {{T::ItemInPos, T::ItemOutPUtPlacePos, T::PlayerGetItemTrigger, T::PlayerPutItemTrigger,
         T::EntityMainViewGB, T::NoInItemTip},
        {T::MakerStaffPosParent}}},
      {EntityType::Rest, {{}, {T::RestPosParent}}},
      {EntityType::Hr, {{T::CarryStaffBirthPos}, {}}},
      {EntityType::Vending,
       {{T::ItemOutPutStartPos, T::ItemOutPUtPlacePos, T::PlayerGetItemTrigger, T::BuffTrigger,
         T::VendingNowValue},
        {}}},
      {EntityType::CoffeeMachine,
       {{T::CoffeeCreatePos, T::PlayerGetItemTrigger, T::CoffeeStaffGetPos},
        {T::CoffeePlacePosParent}}},
      {EntityType::CarryCoffeeStaffPos, {{T::CarryStaffBirthPos}, {}}},
      {EntityType::AdvItemMachineCarryStaffPos, {{T::CarryStaffBirthPos}, {}}},
      {EntityType::Trolley,
       {{T::ItemOutPUtPlacePos, T::PlayerGetItemTrigger, T::TrolleyCollectConfirmUi}, {}, true}},
  };
  return needs;
}

// Compiles every .json file directly inside content/DataTable into one table; subfolders are not
// searched. It returns a value, so it can only use EXPECT: after a compile error the test is
// marked as failed, but the caller still receives the table and carries on.
ConfigPB::Table ShippedTable() {
  std::vector<fs::path> files;
  for (const auto& e :
       fs::directory_iterator(fs::path(STACKWORKS_SOURCE_DIR) / "content" / "DataTable"))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // directory_iterator gives no fixed order, so sorting makes the compiler see the files in the
  // same order on every machine and run.
  std::sort(files.begin(), files.end());
  ConfigPB::Table table;
  std::string error;
  EXPECT_TRUE(game::TableTool::CompileFiles(files, &table, &error)) << error;
  return table;
}

// Builds the prefix for failure messages, with both the table id and the scene object's name, so
// that a broken position can be found from either side.
std::string Where(const game::MapEntityMark& mark) {
  return "position " + std::to_string(mark.posId) + " (" + mark.gameObject()->name() + ")";
}

// The shipped Game.json with the shipped table, loaded once per test.
class ShippedMapTest : public ::testing::Test {
 protected:
  // Fills two registries, compiles the table, then loads and populates the scene. Component types
  // have to be registered before the prefab is loaded, because loading looks them up in the
  // registry it is given. An ASSERT that fails here keeps the test body from running, so the tests
  // may use root without checking it for null.
  void SetUp() override {
    engine::Paths::SetContentRoot(fs::path(STACKWORKS_SOURCE_DIR) / "content");
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterNavComponents(registry);
    engine::RegisterAnimComponents(registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterUiComponents(registry);
    game::RegisterMapComponents(registry);
    game::RegisterCameraComponents(registry);
    // The vending machines' upgrade points and the minimap camera.
    game::RegisterWorkstationComponents(registry);
    game::RegisterUIFormComponents(registry);
    // The guides' graphs, pointers and the tutorial's money pile.
    engine::bt::RegisterBtComponents(registry);
    game::GuideActions::Register();
    game::GuideActions::RegisterComponents(registry);
    table = ShippedTable();
    areaInfo = std::make_unique<game::DTAreaInfo>(table.areainfo());
    areaPos = std::make_unique<game::DTAreaPos>(table.areapos());
    // The game's registrations show the real workstations, which read the player table.
    player = std::make_unique<game::DTPlayer>(table.player());
    items = std::make_unique<game::DTItem>(table.item());
    // The scene holds every kind of component the game has (stations, staff, cameras, the
    // guides' graphs): load it with the game's own registrations.
    engine::RegisterEngineComponents(engine::ComponentRegistry::Default());
    game::GameLauncher::RegisterGameComponentTypes();
    const auto loaded = engine::Prefab::LoadFile(
        fs::path(STACKWORKS_SOURCE_DIR) / "content" / "Scenes" / "Game.json",
        engine::ComponentRegistry::Default());
    ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
    engine::LoadError error;
    ASSERT_TRUE(scene.Populate(*loaded.prefab, &error)) << error.ToString();
    root = scene.FindObjectOfType<game::MapEntityRoot>(true);
    ASSERT_NE(root, nullptr);
  }

  const ConfigPB::AreaPos& Row(int posId) const { return areaPos->GetAreaPos(posId); }

  // Used by the EntityManager of the fresh-save test. The scene itself is loaded through
  // ComponentRegistry::Default().
  engine::ComponentRegistry registry;
  ConfigPB::Table table;
  // These wrappers are built from parts of table and declared after it, so they are destroyed
  // before it.
  std::unique_ptr<game::DTAreaInfo> areaInfo;
  std::unique_ptr<game::DTAreaPos> areaPos;
  std::unique_ptr<game::DTPlayer> player;
  std::unique_ptr<game::DTItem> items;
  engine::Scene scene{"Game"};
  // Points into scene, which owns the object. It is null until SetUp has populated the scene.
  game::MapEntityRoot* root = nullptr;
};

// Compares each mark with the needs of its entity type, then makes sure that every entity type
// occurs at least once on the map.
TEST_F(ShippedMapTest, EveryPositionCarriesTheSubPointsItsWorkstationReads) {
  std::set<EntityType> seen;
  for (const game::MapEntityMark* mark : root->arrEntityMark) {
    ASSERT_NE(mark, nullptr);
    // Recorded before the lookup, so that types without an entry in RequiredSubPoints also count
    // for the coverage check at the end.
    seen.insert(mark->entityType);
    const auto it = RequiredSubPoints().find(mark->entityType);
    if (it == RequiredSubPoints().end()) continue;
    const Needs& needs = it->second;
    for (TransType t : needs.trans) {
      const engine::Transform* ts = mark->GetTrans(t);
      EXPECT_NE(ts, nullptr) << Where(*mark) << " lacks " << game::TransTypeName(t);
      // EXPECT does not stop the test, so a missing point must be skipped here before it is
      // dereferenced. The loop then goes on to report the other missing points too.
      if (ts) {
        EXPECT_TRUE(ts->IsChildOf(*mark->transform())) << Where(*mark);
      }
    }
    for (TransType t : needs.parents) {
      const engine::Transform* ts = mark->GetTrans(t);
      // The null test comes first, so a missing parent fails in the same way as one without
      // children.
      EXPECT_TRUE(ts && ts->childCount() > 0)
          << Where(*mark) << " needs children under " << game::TransTypeName(t);
    }
    if (needs.outDir) {
      // Only the horizontal length counts. A zero vector, or one that points straight up or down,
      // gives 0 for x² + z² and fails.
      const engine::Vector3 dir = mark->GetDir(game::DirType::ItemOutPos);
      EXPECT_GT(dir.x * dir.x + dir.z * dir.z, 0.0f) << Where(*mark) << " lacks ItemOutPos";
    }
  }
  // Runs through the enum values from 0 to kEntityTypeCount - 1, so a newly added type fails here
  // until the map has a position for it.
  for (int t = 0; t < game::kEntityTypeCount; ++t)
    EXPECT_TRUE(seen.count(static_cast<EntityType>(t)))
        << "no position of type " << game::EntityTypeName(static_cast<EntityType>(t));
}

// Goes from the scene to the root's list and from there to the table: the list must be as long as
// the number of marks found in the scene, its ids must be unique, and the set of ids must equal
// that of the rows. An id present on one side only breaks the last comparison.
TEST_F(ShippedMapTest, MarksAndAreaPosRowsMatchOneToOne) {
  std::vector<game::MapEntityMark*> all;
  scene.FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), root->arrEntityMark.size()) << "a mark is missing from arrEntityMark";
  std::set<int> marks;
  // insert reports false in second when the id is already in the set, which catches two marks that
  // share one table row.
  for (const game::MapEntityMark* mark : root->arrEntityMark)
    EXPECT_TRUE(marks.insert(mark->posId).second) << "posId " << mark->posId << " twice";
  std::set<int> rows;
  for (const ConfigPB::AreaPos& row : table.areapos()) rows.insert(row.posid());
  EXPECT_EQ(marks, rows);
}

// Checks the root's lists against the table: lock marks, born points, unlock points, the area
// borders on the x axis, and the guide marks.
TEST_F(ShippedMapTest, AreasUnlockPointsAndGuidesAreComplete) {
  const int areas = areaInfo->BigAreaCount();
  ASSERT_EQ(areas, 3);
  // The key is the area with its half, so three areas need six different pairs. A repeated pair
  // fails at its insert.
  std::set<std::pair<int, bool>> halves;
  for (const game::MapAreaLockMark* lock : root->arrMapAreaLockMark)
    EXPECT_TRUE(halves.insert({lock->areaIndex, lock->bIsAdv}).second);
  EXPECT_EQ(halves.size(), static_cast<size_t>(2 * areas));
  EXPECT_EQ(root->bornPosition.size(), static_cast<size_t>(areas));

  // Exactly the priced positions have an unlock point.
  std::multiset<int> targets;
  // A multiset keeps repeats, so two unlock points for one position count as 2 and fail against
  // the expected 1.
  for (const game::MapUnLockUiBev* point : root->arrMapUnLockUi) targets.insert(point->targetPosId);
  // A cost with two entries is a price and needs exactly one point. A row with any other number of
  // entries must have none.
  for (const ConfigPB::AreaPos& row : table.areapos())
    EXPECT_EQ(targets.count(row.posid()), row.unlockcost_size() == 2 ? 1u : 0u)
        << "position " << row.posid();

  const game::AreaRangeMark* range = scene.FindObjectOfType<game::AreaRangeMark>(true);
  ASSERT_NE(range, nullptr);
  // An ASSERT, because the loop over the marks below indexes this list without a check. Area a
  // uses entries 2a and 2a + 1, so area 2 reads entries 4 and 5 and the list must hold six.
  ASSERT_EQ(range->listAreaTransPosXMark.size(), static_cast<size_t>(2 * areas));
  // The borders must rise strictly in x. Otherwise the pairs of neighbouring areas could cross or
  // collapse, and the middle computed from a pair would mean nothing.
  for (size_t i = 1; i < range->listAreaTransPosXMark.size(); ++i)
    EXPECT_LT(range->listAreaTransPosXMark[i - 1]->position().x,
              range->listAreaTransPosXMark[i]->position().x);
  // Each position stands inside its own area, in the half its row names, and trolleys stand
  // in areas 1 and 2 only.
  for (const game::MapEntityMark* mark : root->arrEntityMark) {
    const ConfigPB::AreaPos& row = Row(mark->posId);
    const float x = mark->transform()->position().x;
    EXPECT_EQ(range->AreaIndexOf(x), row.areaid()) << Where(*mark);
    // The middle of the area lies halfway between its two borders. With borders at x 10 and 20 it
    // is 15, so a mark at 16 belongs to the advanced half, and one at exactly 15 to the normal
    // half.
    const float middle = (range->listAreaTransPosXMark[2 * row.areaid()]->position().x +
                          range->listAreaTransPosXMark[2 * row.areaid() + 1]->position().x) /
                         2.0f;
    EXPECT_EQ(x > middle, row.isinadvarea()) << Where(*mark);
    if (mark->entityType == EntityType::Trolley) {
      EXPECT_GE(row.areaid(), 1) << Where(*mark);
    }
    if (mark->entityType == EntityType::Rest) {
      EXPECT_TRUE(row.isinadvarea()) << Where(*mark);
    }
  }

  std::set<int> guides;
  for (const game::GuideBevMark* bev : root->arrGuideBevMark) guides.insert(bev->guideType);
  // Only the listed guide types are required. Type 2 is not among them, and further types would
  // not fail the test.
  for (int g : {1, 3, 4, 5, 6, 7, 8, 9, 10}) EXPECT_TRUE(guides.count(g)) << "guide " << g;
  std::set<game::MarkType> kinds;
  for (const game::GuideGbMark* m : root->arrGuideGbMark) kinds.insert(m->type);
  // The set merges marks of the same type, so this asks for three different types however many
  // marks there are.
  EXPECT_EQ(kinds.size(), 3u);
}

// Each priced row must name the position it depends on, where 0 stands for none. The gold prices
// are then gathered per area, and the dearest one in an area must stay below the cheapest one in
// the next.
TEST_F(ShippedMapTest, PricesRiseWithTheAreasAlongOneDependencyChain) {
  std::map<int, std::pair<int, int>> priceRange;  // area -> (lowest, highest) gold price
  for (const ConfigPB::AreaPos& row : table.areapos()) {
    if (row.unlockcost_size() != 2) continue;
    EXPECT_NE(row.dependposid(), 0) << "position " << row.posid() << " opens on its own";
    // A first entry of 1 marks a price paid by watching an ad, which has no gold amount to
    // compare. Its dependency has been checked by now.
    if (row.unlockcost(0) == 1) continue;
    // emplace stores the price as both lowest and highest for a new area and leaves an existing
    // entry alone; min and max then widen it. Prices 50, 20 and 80 give (50, 50), (20, 50) and
    // (20, 80).
    auto [it, fresh] =
        priceRange.emplace(row.areaid(), std::pair{row.unlockcost(1), row.unlockcost(1)});
    it->second.first = std::min(it->second.first, row.unlockcost(1));
    it->second.second = std::max(it->second.second, row.unlockcost(1));
  }
  // at throws for an area without any gold price, so such an area fails the test instead of being
  // passed over.
  for (int a = 1; a < areaInfo->BigAreaCount(); ++a)
    EXPECT_LT(priceRange.at(a - 1).second, priceRange.at(a).first) << "area " << a;
}

// Compares the world boxes of all trigger colliders in pairs. Where two volumes overlap, the
// player would stand in both at once.
TEST_F(ShippedMapTest, TriggerVolumesDoNotOverlap) {
  struct Box {
    engine::Vector3 lo, hi;
    std::string name;
  };
  std::vector<engine::BoxCollider*> colliders;
  scene.FindObjectsOfType(colliders, true);
  std::vector<Box> boxes;
  for (const engine::BoxCollider* c : colliders) {
    if (!c->isTrigger()) continue;
    const engine::Transform* t = c->transform();
    const engine::Vector3 centre = t->TransformPoint(c->center());
    // The extents come from size and scale alone, which gives a box along the world axes. Size 2
    // at scale 1.5 reaches 1.5 from the centre.
    const engine::Vector3 half = c->size() * t->lossyScale() * 0.5f;
    boxes.push_back({centre - half, centre + half, t->gameObject()->name()});
  }
  // Guards against an empty success: with few or no triggers found, the pair loop would pass
  // without having tested much.
  ASSERT_GT(boxes.size(), 50u);
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& a = boxes[i];
      const Box& b = boxes[j];
      // Boxes overlap only if their ranges cross on all three axes. The comparisons are strict, so
      // boxes that merely touch are allowed: an end at 4 and a start at 4 give 4 < 4, which is
      // false.
      const bool overlap = a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y &&
                           b.lo.y < a.hi.y && a.lo.z < b.hi.z && b.lo.z < a.hi.z;
      EXPECT_FALSE(overlap) << a.name << " at " << a.lo.x << "," << a.lo.z << " overlaps " << b.name
                            << " at " << b.lo.x << "," << b.lo.z;
    }
}

// Staff walk from the area's born point to every place their tasks send them, around the
// stations (agents of radius 0.4 on the baked floor).
TEST_F(ShippedMapTest, StaffCanWalkToEveryStaffPoint) {
  engine::NavSystem nav;
  std::string error;
  // The paths below are searched on the baked data, so a failed bake ends the test at once.
  ASSERT_TRUE(nav.Bake(scene, &error)) << error;
  std::vector<engine::Vector3> corners;
  int checked = 0;
  for (const game::MapEntityMark* mark : root->arrEntityMark) {
    // Gathers the places to reach for one mark. EntityMainViewGB counts only on an ItemHandler,
    // although AdvItemMachine marks have that point as well.
    std::vector<const engine::Transform*> targets;
    for (TransType t :
         {TransType::EntityMainViewGB, TransType::CarryStaffBirthPos, TransType::CoffeeStaffGetPos})
      if (const engine::Transform* ts = mark->GetTrans(t);
          ts && !(t == TransType::EntityMainViewGB && mark->entityType != EntityType::ItemHandler))
        targets.push_back(ts);
    if (const engine::Transform* parent = mark->GetTrans(TransType::ItemMachineGetOutPosParent)) {
      // Without children the parent itself is the place to reach, which fits the rule that an
      // AdvItemMachine may have a childless parent.
      if (parent->childCount() == 0) targets.push_back(parent);
      for (int i = 0; i < parent->childCount(); ++i) targets.push_back(parent->GetChild(i));
    }
    // The born point is chosen by the area in the position's table row. at throws if the area has
    // no born point.
    const engine::Vector3 from = root->bornPosition.at(Row(mark->posId).areaid())->position();
    for (const engine::Transform* target : targets) {
      const engine::Vector3 to = target->position();
      ++checked;
      EXPECT_EQ(nav.FindPath(from, to, corners), engine::NavPathStatus::Complete)
          << Where(*mark) << " " << target->name();
      // Calling back on an empty vector is undefined, so the test stops here if no corners were
      // written.
      ASSERT_FALSE(corners.empty());
      const engine::Vector3 end = corners.back();
      // The path may end beside the target, but by less than 0.3 on the floor plane. Height is
      // ignored. An offset of 0.2 in both x and z is about 0.283 and still passes.
      EXPECT_LT(std::hypot(end.x - to.x, end.z - to.z), 0.3f)
          << Where(*mark) << " " << target->name();
    }
  }
  // Makes sure that enough targets were collected, since missing sub-points are skipped silently
  // above.
  EXPECT_GT(checked, 25);
}

// A fresh save on the shipped map: the first machine and handler open, the next point waiting.
TEST_F(ShippedMapTest, FreshSaveOpensTheWorkshopStepByStep) {
  // Wires a small set of services by hand. The event pool and the entity scene come first because
  // the entity manager is built from both, and all of them must outlive the map manager.
  engine::EventPool events;
  engine::Scene entityScene("Entities");
  engine::EntityManager entities(events, entityScene, registry);
  engine::EngineServices services;
  services.event = &events;
  services.entity = &entities;
  game::GameEntry::InitBuiltinComponents(services);
  // An untouched record stands for a new save. Both data managers are built on parts of it, so it
  // is declared before them and destroyed after them.
  Msg::PlayerData record;
  game::PosUnlockDataMgr unlock(*record.mutable_posunlockdata());
  game::GuideDataMgr guide(*record.mutable_guidedata());
  {
    // The inner block ends the manager's life before the entities are shut down and the entry is
    // cleared.
    game::MapEntityMgr mgr(unlock, &guide);
    ASSERT_NO_THROW(mgr.Init());
    // Runs one frame of entities and then of events, so that what Init started can take effect
    // before the checks.
    entities.Update(0.016f, 0.016f);
    events.Update();
    EXPECT_NE(mgr.GetMapPosEntityLogic(1), nullptr);
    EXPECT_NE(mgr.GetMapPosEntityLogic(2), nullptr);
    EXPECT_EQ(mgr.GetMapPosEntityLogic(3), nullptr);
    int activePoints = 0;
    for (const game::MapUnLockUiBev* point : root->arrMapUnLockUi)
      if (point->gameObject()->activeSelf()) ++activePoints;
    // The bounds leave the content some room: at least one point must be waiting for the player,
    // and no more than three may be shown at the start.
    EXPECT_GE(activePoints, 1);
    EXPECT_LE(activePoints, 3);
    // On a new save both the advanced half of the first area and the normal half of the second
    // must still be blocked.
    EXPECT_TRUE(mgr.GetAreaLockGB(0, true)->activeSelf());
    EXPECT_TRUE(mgr.GetAreaLockGB(1, false)->activeSelf());
    EXPECT_NE(mgr.GetGuideBev(Msg::NewBie), nullptr);
    EXPECT_FALSE(mgr.GetGuideBev(Msg::NewBie)->gameObject()->activeSelf());
    mgr.UnInit();
  }
  // Shutdown runs while the event pool and entity scene still exist. Clear follows, as GameEntry
  // was set up with services that point to locals of this test.
  entities.Shutdown();
  game::GameEntry::Clear();
}

}  // namespace
