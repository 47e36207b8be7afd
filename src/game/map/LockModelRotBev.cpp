/*
 * Randomises heading and speed once in Start, then turns the model a little each frame.
 */
#include "game/map/LockModelRotBev.h"

#include "engine/core/Random.h"
#include "engine/scene/Transform.h"

namespace game {

void LockModelRotBev::Start() {
  const engine::Vector3 euler = transform()->localEulerAngles();
  transform()->SetLocalEulerAngles(
      engine::Vector3(euler.x, static_cast<float>(engine::Random::Range(0, 360)), euler.z));
  // The cast drops the fraction: 90 times 1.05 is 94.5 and is stored as 94.
  rotSpeed = static_cast<int>(static_cast<float>(rotSpeed) * engine::Random::Range(0.9f, 1.1f));
}

void LockModelRotBev::Update(float deltaTime) {
  // World space keeps the axis vertical even when the model is tilted.
  transform()->Rotate(engine::Vector3(0.0f, deltaTime * static_cast<float>(rotSpeed), 0.0f),
                      engine::Space::World);
}

}  // namespace game
