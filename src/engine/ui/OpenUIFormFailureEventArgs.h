#pragma once

#include <any>
#include <string>

#include "engine/framework/GameEventArgs.h"

namespace engine {

// Fired (queued) by the UIManager when an open request could not be completed.
class OpenUIFormFailureEventArgs : public GameEvent<OpenUIFormFailureEventArgs> {
 public:
  int serialId = 0;
  std::string uiFormAssetName;
  std::string uiGroupName;
  bool pauseCoveredUIForm = false;
  std::string errorMessage;
  std::any userData;

  void Clear() override {
    serialId = 0;
    uiFormAssetName.clear();
    uiGroupName.clear();
    pauseCoveredUIForm = false;
    errorMessage.clear();
    userData.reset();
  }
};

}  // namespace engine
