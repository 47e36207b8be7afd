#pragma once

#include <cstdint>

#include "engine/ui/PointerEventData.h"

namespace engine {

// The pointer events a UI component takes. UIInput finds the handler of each event by walking
// up from the graphic under the pointer to the first enabled component that takes that event.
enum PointerEvent : uint8_t {
  kPointerDown = 1,
  kPointerUp = 2,
  kPointerClick = 4,
  kBeginDrag = 8,
  kDrag = 16,
  kEndDrag = 32,
};

// Mixed into components (a Button is a Selectable and a PointerHandler). HandledPointerEvents
// says which of the functions below the component wants; the others are never called.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual uint8_t HandledPointerEvents() const = 0;
  // False for handlers that want OnBeginDrag / OnDrag from the first move of a press (a
  // joystick), not only once the pointer has passed UIInput's drag threshold.
  virtual bool UsesDragThreshold() const { return true; }
  virtual void OnPointerDown(const PointerEventData& /*e*/) {}
  virtual void OnPointerUp(const PointerEventData& /*e*/) {}
  virtual void OnPointerClick(const PointerEventData& /*e*/) {}
  virtual void OnBeginDrag(const PointerEventData& /*e*/) {}
  virtual void OnDrag(const PointerEventData& /*e*/) {}
  virtual void OnEndDrag(const PointerEventData& /*e*/) {}
};

}  // namespace engine
