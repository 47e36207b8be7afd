#pragma once

#include <string>
#include <string_view>

#include "PlayerData.pb.h"

namespace game {

// The save record's text form: Base64 of the serialized Msg.PlayerData, as it is stored on the
// device under "playerData" and posted to the service.
class PlayerDataText {
 public:
  // Serializes `record` into `bytes` and encodes those into `text`; both buffers are reused, so
  // a save in steady state allocates nothing once they have grown.
  static void Encode(const Msg::PlayerData& record, std::string& bytes, std::string& text);
  static std::string Encode(const Msg::PlayerData& record);

  // Parses a stored text. False, with `error` saying why, when the text is not valid Base64 or
  // its bytes are not a PlayerData; `record` is then cleared. The empty text is an empty record.
  static bool Decode(std::string_view text, Msg::PlayerData& record, std::string* error = nullptr);
};

}  // namespace game
