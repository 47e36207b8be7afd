/*
 * Computes and checks an MD5 signature over a request's fields. TextToSign joins the values, Sign
 * appends the key and hashes the result, and Verify repeats that work and compares it with the
 * signature field sent. The order of the values is simply the iteration order of FormFields, so
 * changing that container's ordering would change every signature.
 */
#include "service/RequestSigner.h"

#include <array>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace service {

RequestSigner::RequestSigner(std::string key) : m_key(std::move(key)) {}

std::string RequestSigner::TextToSign(const FormFields& fields) {
  std::string text;
  for (const auto& [key, value] : fields) {
    if (key == kSignField) continue;
    text += value;
  }
  return text;
}

std::string RequestSigner::Md5Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 digest failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  // High half first, so byte 0x0a becomes "0a", and the 16 bytes of an MD5 digest give 32
  // characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

std::string RequestSigner::Sign(const FormFields& fields) const {
  return Md5Hex(TextToSign(fields) + m_key);
}

bool RequestSigner::Verify(const FormFields& fields) const {
  auto it = fields.find(std::string(kSignField));
  if (it == fields.end()) return false;
  const std::string expected = Sign(fields);
  const std::string& given = it->second;
  // Constant-time comparison, so the answer time tells nothing about how much of a guess matched.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace service
