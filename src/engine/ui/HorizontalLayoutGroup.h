#pragma once

#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace engine {

// Children in a row, left to right.
//
// Scene / prefab fields, all optional:
//   { "type": "HorizontalLayoutGroup", "padding": [0, 0, 0, 0], "spacing": 0,
//     "childAlignment": "UpperLeft", "childControlWidth": false, "childControlHeight": false,
//     "childForceExpandWidth": false, "childForceExpandHeight": false }
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

}  // namespace engine
