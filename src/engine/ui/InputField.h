#pragma once

#include <string>
#include <string_view>

#include "engine/scene/ObjectRef.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A line of text the player types. A click focuses it (UIInput then sends typed text,
// backspace and submit to it); a press anywhere else, Submit, or DeactivateInputField ends the
// edit and calls onEndEdit with the text. Every change of the text calls onValueChanged.
//
// contentType filters what may be typed or set: Standard takes anything, IntegerNumber digits
// with one leading '-', DecimalNumber also one '.', Alphanumeric ASCII letters and digits.
// characterLimit (0: none) counts characters (UTF-8 code points). textComponent shows the text;
// placeholder is enabled exactly while the text is empty.
//
// Scene / prefab fields, all optional:
//   { "type": "InputField", "text": "", "characterLimit": 0, "contentType": "Standard",
//     "textComponent": {"ref": "label"}, "placeholder": {"ref": "hint"}, "interactable": true,
//     "enabled": true }
class InputField : public Selectable, public PointerHandler {
 public:
  enum class ContentType : uint8_t { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  ObjectRef<Text> textComponent;
  ObjectRef<Graphic> placeholder;
  ContentType contentType = ContentType::Standard;

  const std::string& text() const { return m_text; }
  // Keeps what the content type and the limit allow of `text`.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);
  int characterLimit() const { return m_limit; }
  // Negative counts as 0; a shorter limit cuts the text (notifying).
  void SetCharacterLimit(int limit);

  bool isFocused() const;
  void ActivateInputField();
  // Ends the edit (onEndEdit) when focused.
  void DeactivateInputField();
  // What typing does while focused: appends what the filters allow.
  void Append(std::string_view typed);
  // Removes the last character.
  void Backspace();

  void Awake() override { UpdateGraphics(); }
  void OnDisable() override { DeactivateInputField(); }

  uint8_t HandledPointerEvents() const override { return kPointerClick; }
  void OnPointerClick(const PointerEventData& /*e*/) override {
    if (IsInteractable()) ActivateInputField();
  }

 private:
  std::string Filtered(std::string_view current, std::string_view added) const;
  void Replace(std::string text, bool notify);
  void UpdateGraphics();

  std::string m_text;
  int m_limit = 0;
};

}  // namespace engine
