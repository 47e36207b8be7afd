#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/Easing.h"

namespace engine {

class TweenManager;

// Restart plays every loop from the start value to the end value; Yoyo alternates direction.
enum class LoopType : uint8_t { Restart, Yoyo };

// Which clock advances a tween: Frame takes the scaled frame dt, Unscaled the real frame dt
// (it runs on while the time scale is 0), Fixed the physics step's fixed dt.
enum class TweenUpdateMode : uint8_t { Frame, Fixed, Unscaled };

// A handle to a tween of a TweenManager: small, copyable, and harmless once the tween has ended
// (or its manager has gone): it then reports inactive and every call on it does nothing.
// The setters return the handle so that settings chain:
//   tweens.TweenFloat(get, set, 1.0f, 0.3f).SetEase(Ease::OutBack).SetDelay(0.1f);
class Tween {
 public:
  Tween() = default;

  bool IsActive() const;
  // Active and not paused (a tween waiting out its delay is playing).
  bool IsPlaying() const;

  // Ends the tween. With `complete`, the value first jumps to where the tween would end (for an
  // infinite loop: the end of the current loop) and OnComplete runs.
  void Kill(bool complete = false) const;
  Tween Pause() const;
  Tween Play() const;

  Tween SetEase(Ease ease) const;
  // Seconds before the tween starts; the start value is read when it does. Only before the
  // start: later calls are ignored.
  Tween SetDelay(float seconds) const;
  // `count` plays in all; -1 (any negative) loops forever; 0 counts as 1.
  Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
  Tween SetUpdate(TweenUpdateMode mode) const;
  // The object the tween animates, for TweenManager::KillAll(target).
  Tween SetTarget(const void* target) const;
  // Runs once, after the last loop (or on Kill(true)); the tween is already inactive then.
  Tween OnComplete(std::function<void()> callback) const;
  // Runs after every step that advanced the value.
  Tween OnUpdate(std::function<void()> callback) const;

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenManager;
  Tween(TweenManager* manager, uint64_t managerSerial, uint32_t index, uint32_t generation)
      : m_manager(manager),
        m_managerSerial(managerSerial),
        m_index(index),
        m_generation(generation) {}

  TweenManager* m_manager = nullptr;
  uint64_t m_managerSerial = 0;  // tells a live manager from one that reused a gone one's address
  uint32_t m_index = 0;
  uint32_t m_generation = 0;
};

}  // namespace engine
