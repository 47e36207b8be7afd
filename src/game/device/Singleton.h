#pragma once

namespace game {

// A process-wide instance of T, made with T's default constructor on first access and kept for
// the rest of the run (main thread only, like everything that uses it).
template <typename T>
class Singleton {
 public:
  static T& instance() {
    static T _instance;
    return _instance;
  }

  Singleton() = delete;
};

}  // namespace game
