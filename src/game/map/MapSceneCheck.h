#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "PbDataTable.pb.h"

namespace game {

class MapEntityRoot;

// The map scene against the configuration table: every mark's position has an AreaPos row
// and is used once, every unlock point targets a position that has a row and a mark, once,
// every area half has its lock object and every area unlock point names an area of the
// table, and every AreaPos row has its mark on the map. The game runs it before it builds the
// registry and `stackworks table check --content-dir` runs it at build time, so a scene and
// a table that do not fit are refused before any player meets them.
class MapSceneCheck {
 public:
  // One line per fault, each naming the scene element and the position ("Map scene: ...");
  // empty when the scene fits the table.
  // `positions`: the AreaPos rows by PosID (DTAreaPos::dicAreaPos); `areaCount`: the number
  // of AreaInfo rows.
  using PositionRows = std::unordered_map<int, const ConfigPB::AreaPos*>;
  static std::vector<std::string> Run(const MapEntityRoot& root, const PositionRows& positions,
                                      int areaCount);
  // Every guide the game can trigger needs its graph: a GuideBevMark of that type whose object
  // carries a BehaviorTree with a loaded tree. One line per guide that could never start
  // ("Map scene: guide NewBie has no graph ..."); empty as well for a map without guides.
  static std::vector<std::string> CheckGuides(const MapEntityRoot& root);
  // The guide types some game code triggers (every type but None, RemoveAds and Max).
  static bool IsTriggerableGuide(int guideType);
};

}  // namespace game
