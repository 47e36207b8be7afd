/*
 * Implements the handle's calls, each of which looks its record up afresh through
 * TweenManager::Lookup and does nothing when that gives null. Setters write straight into the
 * record, so a change shows at the tween's next step. Only Kill goes further and uses the
 * manager's own kill and cleanup steps.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

bool Tween::IsActive() const {
  return TweenManager::Lookup(*this) != nullptr;
}

bool Tween::IsPlaying() const {
  const auto* r = TweenManager::Lookup(*this);
  return r && !r->paused;
}

void Tween::Kill(bool complete) const {
  auto* r = TweenManager::Lookup(*this);
  if (!r) return;
  m_manager->KillRecord(*r, complete);
  // KillRecord only marks the record dead. This call recycles it, or leaves that for later while a
  // pass or callback is running.
  m_manager->CompactIfIdle();
}

Tween Tween::Pause() const {
  if (auto* r = TweenManager::Lookup(*this)) r->paused = true;
  return *this;
}

Tween Tween::Play() const {
  if (auto* r = TweenManager::Lookup(*this)) r->paused = false;
  return *this;
}

Tween Tween::SetEase(Ease ease) const {
  if (auto* r = TweenManager::Lookup(*this)) r->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  auto* r = TweenManager::Lookup(*this);
  if (!r || r->started) return *this;
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    Log::EngineWarning("Tween::SetDelay: {} seconds is not a valid delay; using 0", seconds);
    seconds = 0.0f;
  }
  r->delay = seconds;
  return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
  if (auto* r = TweenManager::Lookup(*this)) {
    // The stored count is therefore -1 or at least 1, which keeps the last loop's index, loops -
    // 1, from being negative for a finite tween.
    r->loops = count < 0 ? -1 : std::max(count, 1);
    r->loopType = type;
  }
  return *this;
}

Tween Tween::SetUpdate(TweenUpdateMode mode) const {
  if (auto* r = TweenManager::Lookup(*this)) r->mode = mode;
  return *this;
}

Tween Tween::SetTarget(const void* target) const {
  if (auto* r = TweenManager::Lookup(*this)) r->target = target;
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
  if (auto* r = TweenManager::Lookup(*this)) r->onComplete = std::move(callback);
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) const {
  if (auto* r = TweenManager::Lookup(*this)) r->onUpdate = std::move(callback);
  return *this;
}

}  // namespace engine
