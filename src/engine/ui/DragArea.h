#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A region that reports presses and drags to its listeners (a minimap, a joystick pad). The
// pointer reaches it through a raycast-target graphic on its object or below (an Image with a
// clear colour will do). A drag begins once the pointer has moved past UIInput's drag
// threshold (at the first move when useDragThreshold is off); onDrag gets every move after that
// with its delta; onEndDrag comes on release.
//
// Scene / prefab fields, all optional:
//   { "type": "DragArea", "useDragThreshold": true, "enabled": true }
class DragArea : public Component, public PointerHandler {
 public:
  UiEvent<const PointerEventData&> onPointerDown;
  UiEvent<const PointerEventData&> onBeginDrag;
  UiEvent<const PointerEventData&> onDrag;
  UiEvent<const PointerEventData&> onEndDrag;
  UiEvent<const PointerEventData&> onPointerUp;

  bool useDragThreshold = true;

  bool UsesDragThreshold() const override { return useDragThreshold; }
  uint8_t HandledPointerEvents() const override {
    return kPointerDown | kPointerUp | kBeginDrag | kDrag | kEndDrag;
  }
  void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnBeginDrag(const PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(const PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(const PointerEventData& e) override { onEndDrag.Invoke(e); }
};

}  // namespace engine
