/*
 * Holds stateless helpers that look up a staff member's surroundings, show it and start its
 * behaviour tree. Table lookups catch DataTableError and turn it into a fallback or an empty
 * string, so callers test the result instead of catching. An empty asset path then makes the show
 * request return 0.
 */
#include "game/staff/StaffScene.h"

#include <any>
#include <memory>

#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/framework/EntityManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DataTableError.h"
#include "game/map/EntityExtension.h"
#include "game/map/EntityLogic.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/CarryItemStaffEntityData.h"
#include "game/staff/CarryItemStaffEntityLogic.h"

namespace game {

// The root's own name is not tested. Each child's whole subtree is searched before its next
// sibling, so a deep match under the first child wins over a direct second child.
engine::Transform* StaffScene::FindDeep(engine::Transform* root, std::string_view name) {
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Transform* child = root->GetChild(i);
    if (child->name() == name) return child;
    if (engine::Transform* found = FindDeep(child, name)) return found;
  }
  return nullptr;
}

int StaffScene::BuffValue(int areaIndex, ConfigPB::BuffEffectType type, int fallback) {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  // Without player data the fallback is returned silently; only a failed lookup is logged.
  if (!data) return fallback;
  try {
    return data->BuffDataMgr().GetCurrActiveBuff(areaIndex, type).buffvalue();
  } catch (const DataTableError& e) {
    engine::Log::Error("staff of area {}: no buff {}: {}", areaIndex, static_cast<int>(type),
                       e.what());
    return fallback;
  }
}

engine::Vector3 StaffScene::BirthPosition(const engine::Vector3& birthPos) {
  const float u = engine::Random::Range(0.0f, 1.0f);
  const float v = engine::Random::Range(0.0f, 1.0f);
  // The height of the birth point is dropped: (3, 2, 5) with draws 0.25 and 0.5 gives (3.25, 0,
  // 5.5).
  return engine::Vector3(birthPos.x + u, 0.0f, birthPos.z + v);
}

std::string StaffScene::AreaAsset(int areaIndex, std::string (*field)(const ConfigPB::AreaInfo&),
                                  const char* what) {
  const DTAreaInfo* areas = DTAreaInfo::Instance();
  if (!areas) return {};
  try {
    std::string asset = field(areas->GetAreaInfo(areaIndex));
    // An empty table field is logged here but still returned, so callers see the same empty string
    // as after a failed lookup.
    if (asset.empty()) engine::Log::Error("area {}: no {} asset", areaIndex, what);
    return asset;
  } catch (const DataTableError& e) {
    engine::Log::Error("area {}: no {} asset: {}", areaIndex, what, e.what());
    return {};
  }
}

int StaffScene::ShowCarryItemStaff(int areaIndex, const std::string& asset,
                                   const engine::Vector3& position,
                                   std::function<void(CarryItemStaffEntityLogic*)> onShowComplete) {
  if (asset.empty() || !GameEntry::Services().entity) return 0;
  const int id = EntityExtension::GenerateSerialId();
  auto data = std::make_shared<CarryItemStaffEntityData>(id, asset);
  data->AreaIndex = areaIndex;
  data->Position(position);
  data->OnShowComplete = std::move(onShowComplete);
  // std::any remembers the exact type put in, so the record goes in as a pointer to its base class
  // and must be read back as that.
  std::shared_ptr<EntityData> base = data;
  GameEntry::Entity().ShowEntity<CarryItemStaffEntityLogic>(id, asset, kGroup, 0,
                                                            std::any(base));
  return id;
}

engine::bt::BehaviorTree* StaffScene::StartTree(engine::Transform* root, EntityLogic* self) {
  if (!root) return nullptr;
  auto* tree = root->gameObject()->GetComponent<engine::bt::BehaviorTree>();
  if (!tree) {
    engine::Log::Error("staff {}: no behaviour tree on {}", self ? self->Id() : 0,
                       root->gameObject()->name());
    return nullptr;
  }
  // Set before the tree is enabled, so that its tasks find their staff member from the first one
  // on.
  tree->SetVariableValue<EntityLogic*>("sharedSelfEntityLogic", self);
  tree->EnableBehavior();
  return tree;
}

}  // namespace game
