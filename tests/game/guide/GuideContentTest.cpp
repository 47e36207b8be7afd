/*
 * Loads the game's shipped scene and checks that its guides can run to their end. GuideScene turns
 * a JSON document into a live scene and exposes the map root, whose list of guide marks leads to
 * the behaviour trees. One test walks those trees and looks at their tasks and their last two
 * steps. The other edits a copy of the JSON, loads it the same way and expects the content check
 * to name the guide that lost its graph.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PlayerData.pb.h"
#include "engine/app/EngineComponents.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Composite.h"
#include "engine/bt/Decorator.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoader.h"
#include "engine/core/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/guide/GuideActions.h"
#include "game/guide/actions/PlayerGuideActionFinishGuide.h"
#include "game/guide/actions/PlayerGuideActionUnActiveGuide.h"
#include "game/map/GuideBevMark.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapSceneCheck.h"
#include "game/procedure/GameLauncher.h"

namespace {

namespace fs = std::filesystem;

// Starts from a source path fixed at build time, so the result does not depend on the directory
// the test is run from.
fs::path SceneFile() {
  return fs::path(STACKWORKS_SOURCE_DIR) / "content" / "Scenes" / "Game.json";
}

// Reads the file anew on each call, so a caller can edit its copy without affecting another test.
// A missing file ends in the parser's exception.
nlohmann::json ShippedSceneJson() {
  std::ifstream in(SceneFile());
  return nlohmann::json::parse(in);
}

// The shipped game scene (or an edited copy of it) with every component type the game
// registers, as the build's content check loads it.
class GuideScene {
 public:
  // The content root and both sets of component types are set up before the document is loaded, as
  // it names its components by type. After a failed load root stays null and error says why, so
  // callers check root first.
  explicit GuideScene(const nlohmann::json& document) {
    engine::Paths::SetContentRoot(fs::path(STACKWORKS_SOURCE_DIR) / "content");
    engine::RegisterEngineComponents(engine::ComponentRegistry::Default());
    game::GameLauncher::RegisterGameComponentTypes();
    const auto loaded = engine::Prefab::FromJson(document, SceneFile().string());
    error = loaded.error.ToString();
    if (!loaded.ok()) return;
    engine::LoadError populate;
    if (!scene.Populate(*loaded.prefab, &populate)) {
      error = populate.ToString();
      return;
    }
    root = scene.FindObjectOfType<game::MapEntityRoot>(true);
  }

  engine::Scene scene{"Game"};
  // Points into scene, so it is valid only while this object lives. It is also null when the scene
  // loads but holds no map root.
  game::MapEntityRoot* root = nullptr;
  std::string error;
};

// The guide objects of the scene file, by guide type.
nlohmann::json* GuideObject(nlohmann::json& scene, int guideType) {
  // Returns the first guide under Map and Guides whose mark has the wanted type; a mark without a
  // guideType counts as 0. The pointer leads into the caller's document, so edits made through it
  // change that document.
  for (nlohmann::json& top : scene["objects"]) {
    if (top.value("name", "") != "Map") continue;
    for (nlohmann::json& group : top["children"]) {
      if (group.value("name", "") != "Guides") continue;
      for (nlohmann::json& guide : group["children"])
        for (const nlohmann::json& c : guide["components"])
          if (c.value("type", "") == "GuideBevMark" && c.value("guideType", 0) == guideType)
            return &guide;
    }
  }
  return nullptr;
}

// Lists a node before its children, going down through composites and decorators; a node of
// neither kind ends the descent. The node must not be null, which is why a decorator's child is
// tested first.
void CollectTypes(const engine::bt::Node* node, std::vector<std::string>& out) {
  out.push_back(node->typeName());
  if (const auto* composite = dynamic_cast<const engine::bt::Composite*>(node))
    for (size_t i = 0; i < composite->childCount(); ++i) CollectTypes(composite->child(i), out);
  if (const auto* decorator = dynamic_cast<const engine::bt::Decorator*>(node))
    if (decorator->child()) CollectTypes(decorator->child(), out);
}

TEST(GuideContent, EveryTriggerableGuideHasAGraphThatEndsWithFinishThenRelease) {
  GuideScene shipped(ShippedSceneJson());
  ASSERT_NE(shipped.root, nullptr) << shipped.error;
  EXPECT_TRUE(game::MapSceneCheck::CheckGuides(*shipped.root).empty());
  const std::vector<std::string> actions = game::GuideActions::TaskNames();
  std::set<int> seen;
  for (const game::GuideBevMark* bev : shipped.root->arrGuideBevMark) {
    const std::string guide = Msg::GuideType_Name(bev->guideType);
    seen.insert(bev->guideType);
    const auto* graph = bev->gameObject()->GetComponent<engine::bt::BehaviorTree>();
    ASSERT_TRUE(graph && graph->tree()) << guide;
    // Loaded with the scene: every task of the graph exists and every port it sets is one of
    // that task's (the loader refuses anything else). The graph uses guide actions only.
    std::vector<std::string> types;
    CollectTypes(graph->tree()->root(), types);
    for (const std::string& type : types)
      EXPECT_TRUE(engine::bt::TreeLoader::IsBuiltIn(type) ||
                  std::find(actions.begin(), actions.end(), type) != actions.end())
          << guide << ": " << type;
    const auto* sequence = dynamic_cast<const engine::bt::Composite*>(graph->tree()->root());
    // At least two children are required because n is unsigned: with one child, n - 2 below would
    // wrap to a huge index.
    ASSERT_TRUE(sequence && sequence->childCount() >= 2) << guide;
    const size_t n = sequence->childCount();
    const auto* finish =
        dynamic_cast<const game::PlayerGuideActionFinishGuide*>(sequence->child(n - 2));
    const auto* release =
        dynamic_cast<const game::PlayerGuideActionUnActiveGuide*>(sequence->child(n - 1));
    // Fatal, since the next line reads through finish; release is only compared with null, so a
    // plain expectation is enough for it.
    ASSERT_NE(finish, nullptr) << guide << " does not finish second to last";
    EXPECT_EQ(finish->guideType.get(), bev->guideType) << guide << " finishes another guide";
    EXPECT_NE(release, nullptr) << guide << " does not release last";
  }
  // Compares both ways: a triggerable type without a guide in the list fails, and so does a listed
  // guide whose type cannot be triggered. Max is the bound and not itself checked.
  for (int type = Msg::NewBie; type < Msg::Max; ++type)
    EXPECT_EQ(seen.count(type) == 1, game::MapSceneCheck::IsTriggerableGuide(type))
        << Msg::GuideType_Name(static_cast<Msg::GuideType>(type));
}

TEST(GuideContent, AGuideThatCouldNeverStartIsAContentFaultNamingIt) {
  struct Case {
    const char* what;
    void (*edit)(nlohmann::json&);
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"graph component removed",
       [](nlohmann::json& s) {
         // Only the tree goes; the guide's mark stays in the map root's list, so the check still
         // meets this guide and finds no graph on it.
         auto& comps = (*GuideObject(s, Msg::NewBie))["components"];
         comps.erase(std::remove_if(comps.begin(), comps.end(),
                                    [](const nlohmann::json& c) {
                                      return c.value("type", "") == "BehaviorTree";
                                    }),
                     comps.end());
       },
       {"NewBie"}},
      {"guide object removed from the map root's list",
       [](nlohmann::json& s) {
         for (nlohmann::json& top : s["objects"])
           if (top.value("name", "") == "Map") {
             // Relies on the map root being the first component of Map. An entry is removed only
             // if it equals the whole ref object; the guide and its graph stay in the scene, yet
             // the fault reads the same as for a missing graph.
             auto& list = top["components"][0]["arrGuideBevMark"];
             list.erase(
                 std::remove(list.begin(), list.end(), nlohmann::json{{"ref", "guide6.bev"}}),
                 list.end());
           }
       },
       {"CarryCoffee"}},
      {"nothing removed", [](nlohmann::json&) {}, {}},
  };
  for (const Case& c : cases) {
    // A new copy for each row keeps one edit from showing up in the next; the row without an edit
    // proves that loading alone yields no fault.
    nlohmann::json scene = ShippedSceneJson();
    c.edit(scene);
    GuideScene loaded(scene);
    ASSERT_NE(loaded.root, nullptr) << c.what << ": " << loaded.error;
    const std::vector<std::string> faults = game::MapSceneCheck::CheckGuides(*loaded.root);
    // Fatal, because the loop below uses the same index for faults and named.
    ASSERT_EQ(faults.size(), c.named.size()) << c.what;
    for (size_t i = 0; i < faults.size(); ++i)
      EXPECT_NE(faults[i].find("guide " + c.named[i] + " has no graph"), std::string::npos)
          << c.what << ": " << faults[i];
  }
}

}  // namespace
