#include "game/map/MapUnLockUiBev.h"

#include "engine/scene/Scene.h"
#include "game/datatable/DTAreaPos.h"

namespace game {

void MapUnLockUiBev::Init() {
  const ConfigPB::AreaPos& row = DTAreaPos::Instance()->GetAreaPos(targetPosId);
  gameObject()->SetActive(row.unlockcost_size() != 1);
}

void MapUnLockUiBev::Del() {
  if (m_deleted) return;
  m_deleted = true;
  engine::Scene::Destroy(gameObject());
}

}  // namespace game
