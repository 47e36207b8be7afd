#include "game/device/ObjectTaskGuard.h"

#include "engine/framework/Routines.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/procedure/GameEntry.h"

namespace game {

ObjectTaskGuard& ObjectTaskGuard::On(engine::GameObject& object) {
  if (ObjectTaskGuard* guard = object.GetComponent<ObjectTaskGuard>()) return *guard;
  return *object.AddComponent<ObjectTaskGuard>();
}

void ObjectTaskGuard::OnDisable() {
  StopRoutines();
}

void ObjectTaskGuard::OnDestroy() {
  StopRoutines();
  // The framework may already be gone when a scene is torn down at shutdown.
  if (engine::TweenManager* tweens = GameEntry::Services().tween) tweens->KillAll(gameObject());
}

void ObjectTaskGuard::StopRoutines() {
  if (engine::Routines* routines = GameEntry::Services().routines) routines->StopAll(gameObject());
}

}  // namespace game
