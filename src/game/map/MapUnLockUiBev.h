#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Collider;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace ConfigPB {
class AreaPos;
}

namespace game {

class PlayerEntityLogic;

// A position unlock point: stands at a locked position and names it by targetPosId. A gold
// point drains the price from the player's gold while the player stands still in its trigger
// volume (about one second for the whole price); an ad point starts a rewarded ad after 0.8
// seconds of standing (the no-ads entitlement skips the ad). Paid gold is stored per position,
// so a half-paid point keeps its progress. When complete it records the unlock, asks the map
// registry to show the position, moves the player out of the way and reports the unlock.
//
// Scene component "MapUnLockUiBev" (every reference optional except targetPosId):
//   { "targetPosId": 3, "progressImg": {"ref": ..}, "remainingGold": {"ref": ..},
//     "tPosTip": {"ref": ..}, "unLockPlayerPos": {"ref": ..}, "gbPlayAd": {"ref": ..},
//     "gbNoAdTip": {"ref": ..}, "imgCost": {"ref": ..} }
class MapUnLockUiBev : public engine::Component {
 public:
  static constexpr float kAdStayTime = 0.8f;
  static constexpr float kNoAdTipRotSpeed = 360.0f;  // degrees per second
  static constexpr float kRefreshAdInterval = 5.0f;
  static constexpr float kVibrateInterval = 0.1f;
  static constexpr float kVibrateSeconds = 0.016f;
  // The entry spot is pushed this much further out from the point's centre.
  static constexpr float kEnterPosPush = 1.2f;

  struct AdUnLockInfo {
    float currStayTime = 0.0f;
    engine::ObjectRef<engine::GameObject> gbPlayAd;
    engine::ObjectRef<engine::GameObject> gbNoAdTip;
  };
  struct GoldUnLockInfo {
    int needGold = 0;
    int currUseGold = 0;
    engine::ObjectRef<engine::Image> imgCost;
  };

  MapUnLockUiBev();
  ~MapUnLockUiBev() override;

  int targetPosId = 0;
  engine::ObjectRef<engine::Image> progressImg;
  engine::ObjectRef<engine::Text> remainingGold;
  engine::ObjectRef<engine::Text> tPosTip;
  engine::ObjectRef<engine::Transform> unLockPlayerPos;
  AdUnLockInfo adUnLockInfo;
  GoldUnLockInfo goldUnLockInfo;
  bool bIsADUnlock = false;
  engine::Vector3 triggerEnterPos{0.0f};
  bool bHasCanPlayAd = false;
  bool bRegisterAdCanPlay = false;
  float checkTime_RefreshAd = 0.0f;
  bool isPlayingAd = false;

  // Shows and sets up the point, or hides it when its position is free (fewer than two
  // UnLockCost entries).
  virtual void Init();
  // Removes the point for good: stops listening for ad availability, destroys its object.
  virtual void Del();
  // Del has run: the registry treats the point as absent.
  bool IsDeleted() const { return m_deleted; }

  // Money text: 999 -> "999", 1500 -> "1.5k", 2000000 -> "2.0m", above 999999999 "b".
  static std::string FormatMoney(long long money);

  // The three trigger rules, also callable directly with the player (tools, tests).
  void PlayerEnter(const engine::Vector3& playerPos);
  void PlayerStay(PlayerEntityLogic& player, float deltaTime);
  void PlayerLeave();

  // Ad availability: badges and bHasCanPlayAd.
  void RefreshAdCanPlay();

  void Update(float deltaTime) override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  void InitAdPoint();
  void InitGoldPoint();
  void StayAd(float deltaTime);
  void StayGold(float deltaTime);
  void PlayUnlockAd();
  void OnAdFinished(bool success);
  void UnLock();
  void MovePlayerOut();
  void RefreshGoldView();
  void SetProgress(float amount);
  void Unsubscribe();
  bool Payable() const;
  const ConfigPB::AreaPos& TargetRow() const;

  bool m_deleted = false;
  bool m_unlocked = false;
  engine::EventPool::HandlerId m_adAvailableHandler = 0;
  // Shared with a running ad's callback, which may outlive the point.
  std::shared_ptr<MapUnLockUiBev*> m_self;
};

}  // namespace game
