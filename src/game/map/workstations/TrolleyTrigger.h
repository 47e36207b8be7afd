#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine

namespace game {

class AdRewardedVideoAvailableEvent;
class TrolleyLogic;

// The volume where the player asks a trolley to collect: staying totalTime seconds plays a
// rewarded ad (or, with the no-ads entitlement, collects at once).
class TrolleyTrigger : public engine::Component {
 public:
  static constexpr float kRefreshInterval = 5.0f;
  static constexpr float kNoAdSpinDegreesPerSecond = 360.0f;

  ~TrolleyTrigger() override;

  float totalTime = 1.0f;
  float currTime = 0.0f;
  engine::ObjectRef<engine::Image> progressImg;
  engine::ObjectRef<engine::Transform> onPlayAdPlayerPos;
  engine::ObjectRef<engine::Transform> tfPlayAd;
  engine::ObjectRef<engine::Transform> tfNoAd;
  engine::ObjectRef<TrolleyLogic> trolleyLogic;
  bool bHasCanPlayAd = false;
  bool isPlayingAd = false;
  float checkTime_RefreshAd = 0.0f;

  void Start() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  void RefreshAdAvailable();
  void OnAdRewardedVideoAvailable(void* sender, const AdRewardedVideoAvailableEvent& e);
  // The collection is granted: empties the fill and lets the trolley collect.
  void OnSuccess();

 private:
  void SetFill(float amount);

  bool m_subscribed = false;
  // Lets a late ad answer know whether this trigger still exists.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game
