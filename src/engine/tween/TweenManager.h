#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

// Runs tweens: a value moved from where it is to a target over a duration along an easing
// curve, through a getter / setter pair, so any property can be animated. The application calls
// Update once per frame (Frame and Unscaled tweens) and FixedUpdate once per fixed step (Fixed
// tweens).
//
// Defaults: ease OutQuad, no delay, one loop, Frame mode. The start value is read when the tween
// starts (after its delay), so a tween queued behind another starts from where that one ended.
//
// Tween records are pooled: in steady state Update allocates nothing. Tweens may be started and
// killed from any callback; one started during an Update first moves in the next one. A getter,
// setter or callback that throws is logged and ends its tween only.
//
// Owners of animated objects kill their tweens when they go (KillAll(this) with the tweens'
// target set to this), as a tween keeps calling its setter until it ends.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  Tween TweenFloat(std::function<float()> getter, std::function<void(const float&)> setter,
                   float to, float duration);
  Tween TweenVector3(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                     const Vector3& to, float duration);
  // Euler angles in degrees. With `shortestPath` each axis turns the short way round (350 to 10
  // passes 0, not 180); a tween that ends on its target sets `to` itself.
  Tween TweenRotation(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                      const Vector3& to, float duration, bool shortestPath = false);
  // Calls `callback` once after `seconds` of scaled time, or of real time when `unscaled`. The
  // callback is the tween's OnComplete: Kill(true) calls it at once.
  Tween DelayedCall(float seconds, std::function<void()> callback, bool unscaled = false);

  // Once per frame: Frame tweens advance by scaledDt, Unscaled tweens by unscaledDt.
  void Update(float scaledDt, float unscaledDt);
  // Once per fixed step, after the physics step: Fixed tweens advance by fixedDt.
  void FixedUpdate(float fixedDt);

  // Kills the tweens whose target is `target`; returns how many.
  int KillAll(const void* target, bool complete = false);
  int KillEverything(bool complete = false);
  size_t ActiveCount() const;
  // Makes room for `count` tweens up front.
  void Reserve(size_t count);

 private:
  friend class Tween;

  enum class Kind : uint8_t { Float, Vector, Rotation, Call };
  enum class State : uint8_t { Free, Active, Dead };

  struct Record {
    uint32_t index = 0;
    uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Float;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    TweenUpdateMode mode = TweenUpdateMode::Frame;
    bool paused = false;
    bool started = false;
    bool shortestPath = false;
    int loops = 1;  // negative: forever
    int64_t completedLoops = 0;
    float duration = 0.0f;
    double delay = 0.0;
    double time = 0.0;  // into the current loop
    Vector3 from{0.0f};
    Vector3 to{0.0f};    // as asked for; the value set when the tween ends on this side
    Vector3 path{0.0f};  // the end the blend runs towards (to, or its shortest-turn equivalent)
    const void* target = nullptr;
    std::function<float()> getFloat;
    std::function<void(const float&)> setFloat;
    std::function<Vector3()> getVector;
    std::function<void(const Vector3&)> setVector;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
  };

  // The live record a handle names, or null (ended tween, gone manager, empty handle).
  static Record* Lookup(const Tween& handle);
  static bool IsLive(const TweenManager* manager, uint64_t serial);
  Record* Create(Kind kind, float duration, const char* what);
  Tween HandleOf(const Record& r);
  void Advance(Record& r, double dt);
  bool AdvanceTime(Record& r, double dt);
  void Startup(Record& r);
  void ApplyProgress(Record& r);
  void ApplyLoopEnd(Record& r, int64_t loop);
  void SetValue(Record& r, const Vector3& value);
  void RunOnUpdate(Record& r);
  void Complete(Record& r);
  void KillRecord(Record& r, bool complete);
  void MarkDead(Record& r);
  void ReportError(const Record& r) const;
  void AdvancePass(bool fixedPass, double scaledDt, double unscaledDt);
  void CompactIfIdle();
  void Release(uint32_t index);
  uint32_t NewRecord();

  uint64_t m_serial;
  std::deque<Record> m_records;  // a deque: records stay put while callbacks add tweens
  std::vector<uint32_t> m_free;
  std::vector<uint32_t> m_active;  // in start order
  std::vector<uint32_t> m_released;
  size_t m_activeCount = 0;
  int m_depth = 0;  // passes and callbacks in progress: no compaction
  bool m_dirty = false;
  bool m_updating = false;
  bool m_shuttingDown = false;
};

}  // namespace engine
