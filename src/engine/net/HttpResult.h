#pragma once

#include <string>

namespace engine {

// How one HTTP exchange ended. A transport failure means no whole answer arrived (connection
// refused or reset, name not resolved, time-out, a transfer cut off mid-answer, malformed URL);
// `error` then holds curl's text, `status` is 0 and `body` is empty, so that nothing half
// received is ever read as an answer. Any whole answer the server gave, whatever its status, is
// not a failure: `status` and `body` hold it.
struct HttpResult {
  bool transportFailure = false;
  long status = 0;
  std::string body;
  // curl's error text; set exactly when the exchange is a transport failure.
  std::string error;

  bool IsAnswer() const { return !transportFailure; }
};

}  // namespace engine
