#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {

// An effect's play state. There are no particles to simulate headless: the system keeps the
// state the game and the renderer read (playing or not, time into the cycle).
//
// A playing system advances its time by the game's dt in Update. A looping one wraps around
// its duration; a non-looping one stops by itself once its duration has passed. With
// playOnAwake it starts each time it becomes enabled in an active object; becoming disabled or
// inactive stops it. Play / Stop with children act on the systems of every descendant object
// too (active ones: inactive systems cannot run).
//
// Scene / prefab fields, all optional:
//   { "type": "ParticleSystem", "duration": 5, "loop": true, "playOnAwake": true }
class ParticleSystem : public Component {
 public:
  ~ParticleSystem() override;

  // Every system playing now, in the order they started (what a renderer draws).
  static const std::vector<ParticleSystem*>& PlayingSystems();

  float duration() const { return m_duration; }
  // Seconds, above 0 (refused otherwise).
  bool SetDuration(float seconds);
  bool loop = true;
  bool playOnAwake = true;

  // Starts from time 0, or keeps running when already playing. Does nothing for a system that
  // is not active and enabled.
  void Play(bool withChildren = true);
  // Stops and rewinds to time 0.
  void Stop(bool withChildren = true);
  bool isPlaying() const { return m_playing; }
  bool isStopped() const { return !m_playing; }
  // Seconds into the current cycle.
  float time() const { return m_time; }
  // Completed cycles of a looping system since it was started.
  int loopCount() const { return m_loops; }

  void OnEnable() override;
  void Update(float deltaTime) override;
  void OnDisable() override;

 private:
  void PlaySelf();
  void StopSelf();
  template <typename Fn>
  static void ForEachInDescendants(GameObject& object, Fn&& fn);

  float m_duration = 5.0f;
  float m_time = 0.0f;
  int m_loops = 0;
  bool m_playing = false;
};

}  // namespace engine
