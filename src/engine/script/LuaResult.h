#pragma once

#include <string>
#include <utility>

namespace engine {

// How a script run or call ended. Errors are text, never exceptions: "<chunk>:<line>: <message>"
// followed by a stack traceback for runtime errors.
struct LuaResult {
  bool ok = true;
  std::string error;

  static LuaResult Success() { return {}; }
  static LuaResult Failure(std::string text) { return {false, std::move(text)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace engine
