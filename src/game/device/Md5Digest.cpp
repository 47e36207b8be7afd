/*
 * Wraps one OpenSSL digest context per object: the constructor starts it, Update feeds it piece by
 * piece, and HexDigest finishes it and spells out the bytes.
 */
#include "game/device/Md5Digest.h"

#include <array>
#include <stdexcept>

#include <openssl/evp.h>

namespace game {

Md5Digest::Md5Digest() : m_context(EVP_MD_CTX_new()) {
  if (m_context == nullptr || EVP_DigestInit_ex(m_context, EVP_md5(), nullptr) != 1) {
    // The destructor does not run when a constructor throws, so the context is freed here;
    // EVP_MD_CTX_free accepts null, which covers a failed allocation.
    EVP_MD_CTX_free(m_context);
    throw std::runtime_error("Md5Digest: OpenSSL could not start an MD5 digest");
  }
}

Md5Digest::~Md5Digest() {
  EVP_MD_CTX_free(m_context);
}

void Md5Digest::Update(std::string_view bytes) {
  if (EVP_DigestUpdate(m_context, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("Md5Digest: the OpenSSL MD5 digest failed");
  }
}

std::string Md5Digest::HexDigest() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(m_context, digest.data(), &length) != 1) {
    throw std::runtime_error("Md5Digest: the OpenSSL MD5 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(static_cast<size_t>(length) * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: byte 0x3f becomes '3', then 'f'.
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  return hex;
}

}  // namespace game
