/*
 * Keeps the clock of each effect and a shared list of the systems now playing. PlaySelf and
 * StopSelf are the only places that change m_playing, and they change the list with it, so the two
 * agree; Play, Stop, OnEnable, OnDisable and Update go through them.
 */
#include "engine/anim/ParticleSystem.h"

#include <cmath>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

std::vector<ParticleSystem*>& Playing() {
  static std::vector<ParticleSystem*> playing;
  return playing;
}

}  // namespace

ParticleSystem::~ParticleSystem() {
  // The list holds raw pointers, so a system must leave it before its memory goes.
  StopSelf();
}

const std::vector<ParticleSystem*>& ParticleSystem::PlayingSystems() {
  return Playing();
}

bool ParticleSystem::SetDuration(float seconds) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return false;
  m_duration = seconds;
  return true;
}

// Walks the hierarchy in place (no list is built): Play on an effect tree allocates nothing.
template <typename Fn>
void ParticleSystem::ForEachInDescendants(GameObject& object, Fn&& fn) {
  for (int i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.GetChild(i);
    for (int c = 0; c < child.componentCount(); ++c)
      if (auto* system = dynamic_cast<ParticleSystem*>(child.GetComponentAt(c))) fn(*system);
    ForEachInDescendants(child, fn);
  }
}

void ParticleSystem::Play(bool withChildren) {
  PlaySelf();
  if (withChildren && gameObject())
    ForEachInDescendants(*gameObject(), [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren) {
  StopSelf();
  if (withChildren && gameObject())
    ForEachInDescendants(*gameObject(), [](ParticleSystem& s) { s.StopSelf(); });
}

void ParticleSystem::PlaySelf() {
  // The m_playing test also prevents a second list entry.
  if (m_playing || !isActiveAndEnabled() || IsDestroyed()) return;
  m_playing = true;
  m_time = 0.0f;
  m_loops = 0;
  Playing().push_back(this);
}

void ParticleSystem::StopSelf() {
  // m_loops is left alone, so loopCount stays readable until the next start.
  if (m_playing) std::erase(Playing(), this);
  m_playing = false;
  m_time = 0.0f;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  StopSelf();
}

void ParticleSystem::Update(float deltaTime) {
  if (!m_playing) return;
  m_time += deltaTime;
  if (m_time < m_duration) return;
  if (!loop) {
    StopSelf();
    return;
  }
  // Handles several cycles in one step: with duration 5, a time of 11 adds 2 loops and leaves 1.
  const float cycles = std::floor(m_time / m_duration);
  m_loops += static_cast<int>(cycles);
  m_time -= cycles * m_duration;
}

}  // namespace engine
