#pragma once

#include <string>
#include <string_view>

namespace game {

// Standard Base64 (RFC 4648 alphabet, "=" padding to a multiple of four, no line breaks): the
// text form of the save record on the device and on the wire.
//
// Decoding is strict: a text is either the exact encoding of some bytes or it is refused.
// Whitespace, line breaks, the URL-safe alphabet, missing or misplaced padding and non-zero
// bits in the unused low bits of the last character are all errors, so a damaged record is
// reported instead of being half-read.
class Base64 {
 public:
  static std::string Encode(std::string_view bytes);
  // Replaces `out` with the encoding of `bytes`, reusing its storage.
  static void EncodeInto(std::string_view bytes, std::string& out);

  // Replaces `out` with the decoded bytes and returns true; on a text that is not valid Base64
  // returns false, leaves `out` in no particular state and, when `error` is given, says what is
  // wrong and where. The empty text decodes to zero bytes.
  static bool Decode(std::string_view text, std::string& out, std::string* error = nullptr);
};

}  // namespace game
