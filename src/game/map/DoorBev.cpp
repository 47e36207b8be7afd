/*
 * Trigger enter and exit both end in Swing, which turns the first child and leaves the trigger's
 * own transform still. The two directions share currTween, so a new swing first kills the one in
 * progress.
 */
#include "game/map/DoorBev.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/device/SoundExtension.h"
#include "game/procedure/GameEntry.h"

namespace game {

void DoorBev::OnTriggerEnter(engine::Collider*) {
  Swing(openRot, kOpenSoundId);
}

void DoorBev::OnTriggerExit(engine::Collider*) {
  Swing(closeRot, kCloseSoundId);
}

void DoorBev::OnDestroy() {
  // The tween's callbacks hold a raw pointer to the leaf, so it must stop before the hierarchy
  // goes.
  if (currTween.IsActive()) currTween.Kill();
}

void DoorBev::Swing(const engine::Vector3& to, int soundId) {
  if (currTween.IsActive()) currTween.Kill();
  if (transform()->childCount() == 0) {
    engine::Log::Warning("DoorBev on '{}': no door leaf (first child) to swing",
                         gameObject()->name());
    return;
  }
  engine::Transform* leaf = transform()->GetChild(0);
  currTween = GameEntry::Tween().TweenRotation(
      [leaf] { return leaf->localEulerAngles(); },
      [leaf](const engine::Vector3& euler) { leaf->SetLocalEulerAngles(euler); }, to,
      kSwingSeconds);
  SoundExtension::PlaySound(soundId);
}

}  // namespace game
