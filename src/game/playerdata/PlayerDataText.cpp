/*
 * Turns the save record into Base64 text and back: record to bytes to text, then the same two
 * steps in reverse, with an error message for whichever step fails.
 */
#include "game/playerdata/PlayerDataText.h"

#include "game/playerdata/Base64.h"

namespace game {

void PlayerDataText::Encode(const Msg::PlayerData& record, std::string& bytes, std::string& text) {
  record.SerializeToString(&bytes);
  Base64::EncodeInto(bytes, text);
}

std::string PlayerDataText::Encode(const Msg::PlayerData& record) {
  std::string bytes;
  std::string text;
  Encode(record, bytes, text);
  return text;
}

bool PlayerDataText::Decode(std::string_view text, Msg::PlayerData& record, std::string* error) {
  record.Clear();
  std::string bytes;
  std::string why;
  if (!Base64::Decode(text, bytes, &why)) {
    if (error) *error = "the text is not valid Base64: " + why;
    return false;
  }
  if (!record.ParseFromString(bytes)) {
    // A failed parse can leave the fields read so far in the record, so it is cleared again.
    record.Clear();
    if (error)
      *error = "its " + std::to_string(bytes.size()) + " bytes do not parse as a PlayerData record";
    return false;
  }
  return true;
}

}  // namespace game
