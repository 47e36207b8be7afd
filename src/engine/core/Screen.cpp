/*
 * Holds the screen size and full-screen flag in one process-wide state that starts at the headless
 * size. SetResolution checks both sides before it writes, so a refused call leaves the earlier
 * values whole. ParseSize only reads text and never touches the state.
 */
#include "engine/core/Screen.h"

#include <charconv>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct ScreenState {
  int width = Screen::kHeadlessWidth;
  int height = Screen::kHeadlessHeight;
  bool fullScreen = true;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

std::optional<int> PositiveNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The number must fill the whole text: "1280px" stops short of the end, and a value too large
  // for int sets ec.
  if (text.empty() || ec != std::errc() || ptr != end || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

int Screen::width() {
  return State().width;
}
int Screen::height() {
  return State().height;
}
bool Screen::fullScreen() {
  return State().fullScreen;
}

bool Screen::SetResolution(int width, int height, bool fullscreen) {
  if (width <= 0 || height <= 0) {
    Log::EngineError("Screen::SetResolution({}, {}): both sides must be above 0", width, height);
    return false;
  }
  ScreenState& state = State();
  state.width = width;
  state.height = height;
  state.fullScreen = fullscreen;
  return true;
}

std::optional<Screen::Size> Screen::ParseSize(std::string_view text) {
  // Only the first x splits, so "1920x1080x2" fails on its second half, "1080x2".
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> w = PositiveNumber(text.substr(0, x));
  const std::optional<int> h = PositiveNumber(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return Size{*w, *h};
}

void Screen::Reset() {
  State() = ScreenState{};
}

}  // namespace engine
