#pragma once

#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace game {

// MD5 over text fed in pieces (OpenSSL EVP), so that a long text made of several parts is
// digested without joining the parts first. Throws std::runtime_error when OpenSSL fails.
class Md5Digest {
 public:
  Md5Digest();
  ~Md5Digest();
  Md5Digest(const Md5Digest&) = delete;
  Md5Digest& operator=(const Md5Digest&) = delete;

  void Update(std::string_view bytes);
  // The digest of everything fed so far as 32 lowercase hexadecimal characters; ends the
  // digest (feed a new Md5Digest for another text).
  std::string HexDigest();

 private:
  evp_md_ctx_st* m_context = nullptr;
};

}  // namespace game
