/*
 * Compares a loaded map scene with the configuration rows and returns its findings as text,
 * changing neither. A SceneChecker lives for one run: its passes walk the arrays of MapEntityRoot
 * in a fixed order, append to one shared list and look positions up in the map of marks that the
 * first pass fills. Null array entries are stepped over before anything is read from them, so one
 * bad reference does not end the run. The guide check stands apart and shares no state with those
 * passes.
 */
#include "game/map/MapSceneCheck.h"

#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "PlayerData.pb.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/scene/GameObject.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/GuideBevMark.h"
#include "game/map/MapAreaLockMark.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapUnLockUiBev.h"

namespace game {
namespace {

// Holds references to the scene root and the rows, so both must outlive it. Run moves the findings
// out, which makes an instance good for one run.
class SceneChecker {
 public:
  SceneChecker(const MapEntityRoot& root, const MapSceneCheck::PositionRows& positions,
               int areaCount)
      : root(root), rows(positions), areaCount(areaCount) {}

  // CheckMarks has to come first: CheckUnlockPoints and CheckRowsHaveMarks read the marks it
  // collects, and with an empty map they would report positions that do have a mark.
  std::vector<std::string> Run() {
    CheckMarks();
    CheckUnlockPoints();
    CheckAreaLocks();
    CheckAreaUnlockPoints();
    CheckRowsHaveMarks();
    return std::move(out);
  }

 private:
  template <typename... Args>
  void Add(fmt::format_string<Args...> format, Args&&... args) {
    out.push_back("Map scene: " + fmt::format(format, std::forward<Args>(args)...));
  }

  void CheckMarks() {
    for (const auto& mark : root.arrEntityMark) {
      if (!mark) {
        Add("MapEntityRoot.arrEntityMark holds a missing mark");
        continue;
      }
      const std::string path = mark->gameObject()->Path();
      if (!rows.count(mark->posId))
        Add("position {} of '{}' has no AreaPos row", mark->posId, path);
      // emplace keeps the first path, so a third mark with the same posId is again reported
      // against the first one. A mark without a row is entered here too.
      if (const auto [it, fresh] = marks.emplace(mark->posId, path); !fresh)
        Add("posId {} is used by '{}' and '{}'", mark->posId, it->second, path);
    }
  }

  void CheckUnlockPoints() {
    std::map<int, std::string> targets;
    for (const auto& point : root.arrMapUnLockUi) {
      if (!point) {
        Add("MapEntityRoot.arrMapUnLockUi holds a missing unlock point");
        continue;
      }
      const int target = point->targetPosId;
      const std::string path = point->gameObject()->Path();
      if (const auto [it, fresh] = targets.emplace(target, path); !fresh)
        Add("targetPosId {} is named by '{}' and '{}'", target, it->second, path);
      // The row is tested first, so a target that lacks both row and mark yields one line, not
      // two.
      if (!rows.count(target))
        Add("unlock point '{}' targets position {}, which has no AreaPos row", path, target);
      else if (!marks.count(target))
        Add("unlock point '{}' targets position {}, which has no mark on the map", path, target);
    }
  }

  void CheckAreaLocks() {
    std::set<std::pair<int, bool>> halves;
    for (const auto& lock : root.arrMapAreaLockMark) {
      if (!lock) {
        Add("MapEntityRoot.arrMapAreaLockMark holds a missing lock");
        continue;
      }
      if (lock->areaIndex < 0 || lock->areaIndex >= areaCount)
        Add("area lock '{}' names area {}, outside the {} areas", lock->gameObject()->Path(),
            lock->areaIndex, areaCount);
      else
        halves.emplace(lock->areaIndex, lock->bIsAdv);
    }
    // With 2 areas this looks for (0, normal), (0, advanced), (1, normal) and (1, advanced). A
    // lock whose index is out of range was reported above and fills none of them.
    for (int area = 0; area < areaCount; ++area)
      for (bool adv : {false, true})
        if (!halves.count({area, adv}))
          Add("area {} has no {} lock object (MapAreaLockMark)", area, adv ? "advanced" : "normal");
  }

  void CheckAreaUnlockPoints() {
    for (const auto& point : root.arrAreaUnlockBev) {
      if (!point) continue;  // the registry skips a missing area unlock point
      if (point->areaIndex < 0 || point->areaIndex >= areaCount)
        Add("area unlock point '{}' names area {}, outside the {} areas",
            point->gameObject()->Path(), point->areaIndex, areaCount);
    }
  }

  // A row without a mark is a position the player can never reach: whatever depends on it
  // stays locked for ever.
  void CheckRowsHaveMarks() {
    // The rows sit in an unordered map; collecting into a set puts the findings in ascending posId
    // order on every run.
    std::set<int> missing;
    for (const auto& [posId, row] : rows)
      if (!marks.count(posId)) missing.insert(posId);
    for (int posId : missing) Add("AreaPos row of position {} has no mark on the map", posId);
  }

  const MapEntityRoot& root;
  const MapSceneCheck::PositionRows& rows;
  const int areaCount;
  std::map<int, std::string> marks;  // posId -> object path of its first mark
  std::vector<std::string> out;
};

}  // namespace

bool MapSceneCheck::IsTriggerableGuide(int guideType) {
  // Both bounds are exclusive, so None and Max themselves are rejected.
  return guideType > Msg::None && guideType < Msg::Max && guideType != Msg::RemoveAds;
}

std::vector<std::string> MapSceneCheck::CheckGuides(const MapEntityRoot& root) {
  std::vector<std::string> out;
  if (!root.hasGuideBevMark) return out;
  std::set<int> withGraph;
  for (const auto& mark : root.arrGuideBevMark) {
    if (!mark) continue;
    const auto* graph = mark->gameObject()->GetComponent<engine::bt::BehaviorTree>();
    if (graph && graph->tree()) withGraph.insert(mark->guideType);
  }
  // Starting at None is harmless because IsTriggerableGuide rejects it. Several marks of one type
  // collapse into one set entry.
  for (int type = Msg::None; type < Msg::Max; ++type)
    if (IsTriggerableGuide(type) && !withGraph.count(type))
      out.push_back(
          fmt::format("Map scene: guide {} has no graph (a GuideBevMark of its type in "
                      "MapEntityRoot.arrGuideBevMark whose object carries a BehaviorTree)",
                      Msg::GuideType_Name(static_cast<Msg::GuideType>(type))));
  return out;
}

std::vector<std::string> MapSceneCheck::Run(const MapEntityRoot& root,
                                            const PositionRows& positions, int areaCount) {
  return SceneChecker(root, positions, areaCount).Run();
}

}  // namespace game
