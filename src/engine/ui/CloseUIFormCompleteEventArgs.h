#pragma once

#include <any>
#include <string>

#include "engine/framework/GameEventArgs.h"

namespace engine {

// Fired (queued) by the UIManager once a form is closed (after its OnClose).
class CloseUIFormCompleteEventArgs : public GameEvent<CloseUIFormCompleteEventArgs> {
 public:
  int serialId = 0;
  std::string uiFormAssetName;
  std::string uiGroupName;
  std::any userData;

  void Clear() override {
    serialId = 0;
    uiFormAssetName.clear();
    uiGroupName.clear();
    userData.reset();
  }
};

}  // namespace engine
