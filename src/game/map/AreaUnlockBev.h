#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "engine/tween/Tween.h"

namespace engine {
class Collider;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class EntityItemsRenderer;
class PlayerEntityLogic;

// An area unlock point: opens one half of an area. The advanced half is bought with gold
// (drained over about 1.5 seconds of standing); the normal half by handing over advanced items
// one at a time, at the player's give cadence. Progress is stored per half, so it survives
// leaving and restarts. Stage objects switch on as payment progresses.
//
// Scene component "AreaUnlockBev" (references optional):
//   { "areaIndex": 1, "bIsAdv": false, "progressImg": {"ref": ..},
//     "remainingCount": {"ref": ..}, "listProgressViewGB": [{"ref": ..}, ...] }
class AreaUnlockBev : public engine::Component {
 public:
  static constexpr float kGoldDrainSeconds = 1.5f;
  static constexpr float kItemFlySeconds = 0.2f;
  static constexpr float kUnlockDelay = 0.22f;
  static constexpr int kPaySoundId = 103;
  static constexpr int kUnlockSoundId = 107;
  static constexpr float kVibrateInterval = 0.1f;
  static constexpr float kVibrateSeconds = 0.016f;

  AreaUnlockBev();
  ~AreaUnlockBev() override;

  int areaIndex = 0;
  bool bIsAdv = false;
  engine::ObjectRef<engine::Image> progressImg;
  engine::ObjectRef<engine::Text> remainingCount;
  std::vector<engine::ObjectRef<engine::GameObject>> listProgressViewGB;
  int needCount = 0;
  int currUsedCount = 0;
  float itemCollectInterval = 0.0f;
  float itemCollectCd = 0.0f;
  // Normal half only: the handed-over items fly into it and vanish on arrival.
  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;

  // Destroys the point when its half is already unlocked, else reads price and progress.
  virtual void Init();

  static std::string FormatMoney(long long money);

  // One physics step of the player standing in the volume (also callable directly).
  void PlayerStay(PlayerEntityLogic& player, float deltaTime);
  // The unlock has been scheduled or done.
  bool IsUnlocking() const { return m_unlocking; }

  void Update(float deltaTime) override;
  void OnDestroy() override;
  void OnTriggerStay(engine::Collider* other) override;

 private:
  void StayGold(float deltaTime);
  void StayItems(PlayerEntityLogic& player, float deltaTime);
  void HandOverItem(PlayerEntityLogic& player);
  void RefreshView();
  void RefreshProgressView();
  void UnLock();

  bool m_unlocking = false;
  engine::Tween m_unlockTween;
};

}  // namespace game
