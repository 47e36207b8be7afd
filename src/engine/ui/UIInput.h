#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class Component;
class GameObject;
class InputField;

// The one entry point of pointer and text input into the UI: the window forwards mouse and
// touch events here, tests and the autopilot call the same functions. Positions are screen
// pixels, (0, 0) at the lower left. One pointer; main thread only.
//
// Routing: every call lays the UI out (UILayout::RebuildAll), then finds the topmost graphic
// with raycastTarget under the pointer over every active screen-space canvas: the highest
// sortingOrder wins, then the form in the deeper group, then the form higher in its group, then
// a canvas nested in another over its parent, then the canvas enabled last, then within a
// canvas the element drawn last (later in hierarchy order). Graphics under
// a CanvasGroup that blocks no raycasts, or in a paused form, are passed over. From the graphic's
// object upwards, the first enabled component that takes an event (a PointerHandler) gets it:
//   PointerDown   OnPointerDown to the press handler; a focused input field that is not
//                 the one pressed ends its edit;
//   PointerMove   while pressed: once the pointer is dragThreshold pixels from the press (at
//                 once for a handler that uses no threshold), the drag handler gets OnBeginDrag
//                 (the click is then off, unless the drag handler is the click handler), then
//                 OnDrag on every move;
//   PointerUp     OnPointerUp to the press handler, OnPointerClick to the click handler when
//                 the pointer is still over it, OnEndDrag when dragging.
// A handler that goes (destroyed, disabled, deactivated) during a press gets nothing more.
class UIInput {
 public:
  static constexpr float kDefaultDragThreshold = 10.0f;

  static void PointerDown(const Vector2& screenPosition);
  static void PointerMove(const Vector2& screenPosition);
  static void PointerUp(const Vector2& screenPosition);
  // Down and up at one place.
  static void Click(const Vector2& screenPosition);
  static bool IsPointerDown();

  // The object of the topmost raycast-target graphic under the point, or null.
  static GameObject* Raycast(const Vector2& screenPosition);
  static bool IsPointerOverUI(const Vector2& screenPosition) {
    return Raycast(screenPosition) != nullptr;
  }

  static float dragThreshold();
  static void SetDragThreshold(float pixels);

  // Text input goes to the focused field (none: ignored).
  static InputField* focusedInputField();
  static void Focus(InputField* field);
  static void TypeText(std::string_view text);
  static void Backspace();
  // Ends the focused field's edit (its onEndEdit runs).
  static void Submit();

  // Drops the press and the focus and restores the drag threshold (tests).
  static void Reset();
};

}  // namespace engine
