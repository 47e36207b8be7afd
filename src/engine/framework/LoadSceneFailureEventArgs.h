#pragma once

#include <any>
#include <string>

#include "engine/framework/GameEventArgs.h"

namespace engine {

// Fired (queued) by the SceneManager when a scene could not be loaded; nothing of it was built.
class LoadSceneFailureEventArgs : public GameEvent<LoadSceneFailureEventArgs> {
 public:
  std::string sceneAssetName;
  std::string errorMessage;
  std::any userData;

  void Clear() override {
    sceneAssetName.clear();
    errorMessage.clear();
    userData.reset();
  }
};

}  // namespace engine
