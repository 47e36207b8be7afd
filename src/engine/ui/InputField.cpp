/*
 * Edits a UTF-8 string through one filter and one commit step. Setting, typing and changing the
 * limit all pass through Filtered, and they and Backspace end in Replace, which stores the text,
 * refreshes the graphics and then notifies. Focus is not kept here: UIInput holds the focused
 * field, and activation and deactivation go through it.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/ui/UIInput.h"

namespace engine {
namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx, so counting the other bytes
// counts code points.
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int CodePoints(std::string_view s) {
  return static_cast<int>(
      std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Appends `added` to `current` character by character, keeping what the content type and the
// limit allow.
std::string InputField::Filtered(std::string_view current, std::string_view added) const {
  // The current text is kept as it is and counts towards the limit; only the added part is
  // filtered.
  std::string out(current);
  int count = CodePoints(out);
  for (size_t i = 0; i < added.size();) {
    size_t len = 1;
    while (i + len < added.size() && IsContinuation(added[i + len])) ++len;
    const std::string_view ch = added.substr(i, len);
    i += len;
    if (m_limit > 0 && count >= m_limit) break;
    const char c = ch[0];
    bool ok = true;
    switch (contentType) {
      case ContentType::Standard:
        break;
      case ContentType::Alphanumeric:
        ok = len == 1 && IsAsciiAlnum(c);
        break;
      case ContentType::IntegerNumber:
      case ContentType::DecimalNumber: {
        const bool decimal = contentType == ContentType::DecimalNumber;
        // Checked against the text built so far, so "-1-2" becomes "-12" and a second '.' is
        // dropped even when it comes in a later call.
        ok = len == 1 && (IsDigit(c) || (c == '-' && out.empty()) ||
                          (decimal && c == '.' && out.find('.') == std::string::npos));
        break;
      }
    }
    // Rejected characters are skipped without using up the limit, and those after them still get
    // their chance.
    if (!ok) continue;
    out.append(ch);
    ++count;
  }
  return out;
}

void InputField::Replace(std::string text, bool notify) {
  // Unchanged text causes no event, for example when every typed character was filtered out.
  if (text == m_text) return;
  m_text = std::move(text);
  UpdateGraphics();
  if (notify) onValueChanged.Invoke(m_text);
}

void InputField::SetText(std::string_view text) {
  Replace(Filtered({}, text), true);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  Replace(Filtered({}, text), false);
}

void InputField::SetCharacterLimit(int limit) {
  m_limit = std::max(0, limit);
  // Runs the whole text through the filter again, so the current contentType applies too: "hello"
  // with a limit of 3 becomes "hel".
  Replace(Filtered({}, m_text), true);
}

bool InputField::isFocused() const {
  return UIInput::focusedInputField() == this;
}

void InputField::ActivateInputField() {
  UIInput::Focus(this);
}

void InputField::DeactivateInputField() {
  if (isFocused()) UIInput::Focus(nullptr);  // which ends the edit
}

void InputField::Append(std::string_view typed) {
  if (!IsInteractable()) return;
  Replace(Filtered(m_text, typed), true);
}

void InputField::Backspace() {
  if (!IsInteractable() || m_text.empty()) return;
  std::string text = m_text;
  // Steps back from the last byte to the first byte of its character, so a two-byte letter goes as
  // a whole.
  size_t end = text.size() - 1;
  while (end > 0 && IsContinuation(text[end])) --end;
  text.erase(end);
  Replace(std::move(text), true);
}

void InputField::UpdateGraphics() {
  if (Text* t = textComponent.get()) t->SetText(m_text);
  if (Graphic* p = placeholder.get()) p->SetEnabled(m_text.empty());
}

}  // namespace engine
