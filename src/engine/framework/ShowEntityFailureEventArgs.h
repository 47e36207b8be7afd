#pragma once

#include <any>
#include <string>

#include "engine/framework/GameEventArgs.h"

namespace engine {

// Fired (queued) by the EntityManager when a show request could not be completed.
class ShowEntityFailureEventArgs : public GameEvent<ShowEntityFailureEventArgs> {
 public:
  int entityId = 0;
  std::string entityAssetName;
  std::string entityGroupName;
  std::string errorMessage;
  std::any userData;

  void Clear() override {
    entityId = 0;
    entityAssetName.clear();
    entityGroupName.clear();
    errorMessage.clear();
    userData.reset();
  }
};

}  // namespace engine
