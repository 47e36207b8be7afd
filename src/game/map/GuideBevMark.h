#pragma once

#include <any>
#include <map>
#include <string>

#include "PlayerData.pb.h"
#include "engine/scene/Component.h"

namespace game {

// Carries one tutorial guide's graph, tagged with its guide type. The registry deactivates
// it at map build, sets its shared variables and enables it when the guide starts; the guide
// actions read the variables by name. Scene component "GuideBevMark":
// { "guideType": 1, "graph": "Assets/Res/Bev/GuideNewBie.xml" (optional), "enabled": false }.
class GuideBevMark : public engine::Component {
 public:
  Msg::GuideType guideType = Msg::None;
  std::string graph;  // asset of the guide's behaviour graph

  // Shared variables of the graph, by name ("Ceo", "BelazyStaff", "StaffLogic", "StaffTf").
  std::map<std::string, std::any> variables;
  void SetVariableValue(const std::string& name, std::any value) {
    variables[name] = std::move(value);
  }
  template <typename T>
  T GetVariableValue(const std::string& name) const {
    const auto it = variables.find(name);
    if (it == variables.end()) return T{};
    const T* v = std::any_cast<T>(&it->second);
    return v ? *v : T{};
  }
};

}  // namespace game
