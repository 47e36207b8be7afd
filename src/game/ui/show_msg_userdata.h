#pragma once

#include <string>

namespace game {

// The user data of the toast form "show_msg": its text and how long it stays, in seconds.
// Scripts read it as `msg` and `durtion`.
class show_msg_userdata {
 public:
  std::string msg;
  float durtion = 2.0f;
};

}  // namespace game
