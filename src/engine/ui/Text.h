#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace engine {

// A line or block of text drawn on a canvas.
//
// Scene / prefab fields, all optional:
//   { "type": "Text", "text": "FREE", "color": "#ffffffff", "fontSize": 14,
//     "alignment": "MiddleCenter", "raycastTarget": true, "enabled": true }
class Text : public Graphic {
 public:
  enum class Alignment : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
  };

  const std::string& text() const { return m_text; }
  // Reuses the string's storage, so per-frame counters do not allocate once it is large enough.
  void SetText(std::string_view text) { m_text.assign(text.data(), text.size()); }

  int fontSize() const { return m_fontSize; }
  // Above 0 (refused otherwise).
  bool SetFontSize(int size);
  Alignment alignment = Alignment::UpperLeft;

 private:
  std::string m_text;
  int m_fontSize = 14;
};

}  // namespace engine
