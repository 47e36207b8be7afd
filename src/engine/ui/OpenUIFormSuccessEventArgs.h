#pragma once

#include <any>
#include <string>

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace engine {

class UIFormLogic;

// Fired (queued) by the UIManager once a form is open (after its OnOpen).
class OpenUIFormSuccessEventArgs : public GameEvent<OpenUIFormSuccessEventArgs> {
 public:
  ObjectRef<UIFormLogic> uiForm;
  int serialId = 0;
  std::string uiFormAssetName;
  float duration = 0.0f;  // seconds from the request to the open
  std::any userData;

  void Clear() override {
    uiForm = nullptr;
    serialId = 0;
    uiFormAssetName.clear();
    duration = 0.0f;
    userData.reset();
  }
};

}  // namespace engine
