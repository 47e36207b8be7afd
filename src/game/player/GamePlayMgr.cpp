/*
 * Requests the player entity and forwards stick input to its logic once that entity exists. Init
 * subscribes to the show-success event and then asks for the entity; the handler stores the logic
 * that the move, stop and placement calls use. Until the event arrives that reference is null, so
 * moves are dropped silently while stops and placements log a warning. UnInit undoes the
 * subscription and the static instance, and the destructor runs it when it is still due.
 */
#include "game/player/GamePlayMgr.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/ShowEntitySuccessEventArgs.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/EntityExtension.h"
#include "game/player/PlayerEntityData.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// Pooling values of the player's group (one entity that lives for the whole run).
constexpr float kGroupAutoReleaseInterval = 36000.0f;
constexpr int kGroupCapacity = 1;
constexpr float kGroupExpireTime = 36000.0f;
constexpr int kGroupPriority = 0;

}  // namespace

GamePlayMgr::~GamePlayMgr() {
  if (m_initialised) UnInit();
}

void GamePlayMgr::Init() {
  s_instance = this;
  m_initialised = true;
  // Subscribed before ShowEntity below, so the success event cannot be missed however soon it is
  // raised.
  GameEntry::Event().Subscribe(engine::ShowEntitySuccessEventArgs::EventId, this,
                               &GamePlayMgr::OnShowEntitySuccess);
  engine::EntityManager& entities = GameEntry::Entity();
  // UnInit leaves the group in place, so a later Init can find it already there and must not add
  // it again.
  if (!entities.HasEntityGroup(kPlayerGroup))
    entities.AddEntityGroup(kPlayerGroup, kGroupAutoReleaseInterval, kGroupCapacity,
                            kGroupExpireTime, kGroupPriority);
  const int entityId = EntityExtension::GenerateSerialId();
  const std::string& assetPath =
      DTPlayer::Instance()->GetString(DTPlayer::DTPlayerValueKey::EntityPath);
  std::shared_ptr<EntityData> data = std::make_shared<PlayerEntityData>(entityId, assetPath);
  entities.ShowEntity<game::PlayerEntityLogic>(entityId, assetPath, kPlayerGroup, 0,
                                               std::move(data));
}

void GamePlayMgr::Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

void GamePlayMgr::UnInit() {
  if (!m_initialised) return;
  // Cleared first, so a second UnInit, or the destructor after an explicit one, returns at once.
  m_initialised = false;
  // Another manager may have become the instance since; its pointer must survive this teardown.
  if (s_instance == this) s_instance = nullptr;
  if (GameEntry::Services().event)
    GameEntry::Event().Unsubscribe(engine::ShowEntitySuccessEventArgs::EventId, this,
                                   &GamePlayMgr::OnShowEntitySuccess);
  m_playerEntityLogic = nullptr;
}

void GamePlayMgr::OnShowEntitySuccess(void* /*sender*/,
                                      const engine::ShowEntitySuccessEventArgs& e) {
  // The event is not specific to the player, so other entities' logic is filtered out here. The
  // exact type match is what makes the static cast valid; a class derived from PlayerEntityLogic
  // would not pass.
  if (e.entityLogicType && *e.entityLogicType == typeid(game::PlayerEntityLogic))
    m_playerEntityLogic = static_cast<game::PlayerEntityLogic*>(e.entityLogic.get());
}

void GamePlayMgr::RefreshPlayerMoveDir(engine::Vector2 dir) {
  // No warning here: a held stick calls this every frame, so the log would fill until the
  // character is shown.
  if (m_playerEntityLogic) m_playerEntityLogic->RefreshMoveDir(dir, false);
}

void GamePlayMgr::StopPlayerMove() {
  if (m_playerEntityLogic)
    m_playerEntityLogic->StopMove(false);
  else
    engine::Log::Warning("StopPlayerMove before the player character was shown");
}

void GamePlayMgr::RefreshPlayerPos(const engine::Vector3& pos) {
  if (m_playerEntityLogic)
    m_playerEntityLogic->RefreshPos(pos);
  else
    engine::Log::Warning("RefreshPlayerPos before the player character was shown");
}

}  // namespace game
