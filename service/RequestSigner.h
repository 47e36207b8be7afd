#pragma once

#include <string>
#include <string_view>

#include "service/FormFields.h"

namespace service {

// The request signature shared with the game's client: the values of every field except
// "Sign", in ascending byte-wise key order, concatenated without separators, then the signing
// key appended; the MD5 digest of those UTF-8 bytes written as 32 lowercase hex characters.
class RequestSigner {
 public:
  static constexpr std::string_view kSignField = "Sign";

  explicit RequestSigner(std::string key);

  // The text whose digest (with the key appended) is the signature.
  static std::string TextToSign(const FormFields& fields);
  static std::string Md5Hex(std::string_view bytes);

  std::string Sign(const FormFields& fields) const;
  // True when the fields carry a "Sign" equal to the signature of the other fields.
  bool Verify(const FormFields& fields) const;

 private:
  std::string m_key;
};

}  // namespace service
