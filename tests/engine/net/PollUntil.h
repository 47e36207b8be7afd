#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/HttpClient.h"

namespace nettest {

// Polls like the frame loop does until `done` holds. The bound only keeps a broken client from
// hanging the suite; no test measures time.
inline bool PollUntil(engine::HttpClient& client, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace nettest
