#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// XXTEA (the corrected block TEA of Wheeler and Needham) over byte strings, for scripts that
// ship encoded. The plain length travels inside the cipher text (its last 32-bit word), so a
// wrong key or damaged data is detected when decoding: the length read back does not fit.
// The key is the first 16 bytes of `key`, zero-padded.
class Xxtea {
 public:
  static std::string Encrypt(std::string_view plain, std::string_view key);
  // The plain bytes, or nullopt when `cipher` is not whole 32-bit words, too short, or does
  // not decode to a consistent length under `key`.
  static std::optional<std::string> Decrypt(std::string_view cipher, std::string_view key);
};

}  // namespace game
