#pragma once

#include <any>
#include <string>

#include "engine/framework/GameEventArgs.h"

namespace engine {

// Fired (queued) by the SceneManager when a scene has been loaded and built.
class LoadSceneSuccessEventArgs : public GameEvent<LoadSceneSuccessEventArgs> {
 public:
  std::string sceneAssetName;
  float duration = 0.0f;  // seconds from the request to the completed build
  std::any userData;

  void Clear() override {
    sceneAssetName.clear();
    duration = 0.0f;
    userData.reset();
  }
};

}  // namespace engine
