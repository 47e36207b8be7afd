#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// What an upgrade panel's script reads: per buff track (index 0, 1, 2) its level points, the
// max badge, the price label, the gold and free buttons, the free button's icon and the cover
// shown over a track that cannot be bought. No behaviour of its own.
class HelperUpgrades : public engine::Component {
 public:
  std::vector<engine::ObjectRef<engine::Image>> LevelPoint0;
  std::vector<engine::ObjectRef<engine::Image>> LevelPoint1;
  std::vector<engine::ObjectRef<engine::Image>> LevelPoint2;
  std::vector<engine::ObjectRef<engine::GameObject>> MaxLevelIcon;
  std::vector<engine::ObjectRef<engine::Text>> textGoldUp;
  std::vector<engine::ObjectRef<engine::Button>> btnGoldUp;
  std::vector<engine::ObjectRef<engine::Button>> btnFreeUp;
  std::vector<engine::ObjectRef<engine::Image>> imgFreeUp;
  engine::ObjectRef<engine::Transform> blackZheZhao0;
  engine::ObjectRef<engine::Transform> blackZheZhao1;
  engine::ObjectRef<engine::Transform> blackZheZhao2;
};

}  // namespace game
