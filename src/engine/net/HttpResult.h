#pragma once

#include <string>

namespace engine {

// How one HTTP exchange ended. A transport failure means no usable answer arrived (connection
// refused, name not resolved, time-out, malformed URL); `error` then holds curl's text. Any
// answer the server gave, whatever its status, is not a failure: `status` and `body` hold it.
struct HttpResult {
  bool transportFailure = false;
  long status = 0;
  std::string body;
  // curl's error text. Set for a transport failure; also set for an answer whose transfer
  // broke off after the status line arrived (the body then holds what was received).
  std::string error;

  bool IsAnswer() const { return !transportFailure; }
};

}  // namespace engine
