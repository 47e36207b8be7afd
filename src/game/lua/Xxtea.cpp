/*
 * Encodes byte strings by packing them into little-endian 32-bit words, appending the byte length
 * as a last word and scrambling the whole array in place. Decoding runs the same rounds backwards
 * and then uses the recovered length word and the zero padding to judge whether the key and data
 * were right.
 */
#include "game/lua/Xxtea.h"

#include <array>
#include <cstdint>
#include <vector>

namespace game {

namespace {

constexpr uint32_t kDelta = 0x9e3779b9u;

using Key = std::array<uint32_t, 4>;

// Packs the key low byte first, so "ab" gives 0x6261 in word 0. Bytes past the sixteenth are
// ignored.
Key KeyWords(std::string_view key) {
  Key words{};
  for (size_t i = 0; i < 16 && i < key.size(); ++i)
    words[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(key[i])) << (8 * (i % 4));
  return words;
}

uint32_t Mix(uint32_t sum, uint32_t y, uint32_t z, uint32_t p, uint32_t e, const Key& k) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// Needs a non-empty v, since n divides and v[n - 1] is read; Encrypt passes at least two words.
// Short input gets more rounds: 32 for two words, 6 once n exceeds 52.
void EncryptWords(std::vector<uint32_t>& v, const Key& k) {
  const uint32_t n = static_cast<uint32_t>(v.size());
  uint32_t rounds = 6 + 52 / n;
  uint32_t sum = 0;
  uint32_t z = v[n - 1];
  do {
    sum += kDelta;
    const uint32_t e = (sum >> 2) & 3;
    uint32_t p = 0;
    for (; p < n - 1; ++p) {
      const uint32_t y = v[p + 1];
      z = v[p] += Mix(sum, y, z, p, e, k);
    }
    const uint32_t y = v[0];
    z = v[n - 1] += Mix(sum, y, z, p, e, k);
  } while (--rounds != 0);
}

// Undoes EncryptWords from the last word to the first, with sum starting at its final value
// (wrapping modulo 2^32), so Mix sees the same neighbours as it did when encrypting.
void DecryptWords(std::vector<uint32_t>& v, const Key& k) {
  const uint32_t n = static_cast<uint32_t>(v.size());
  uint32_t rounds = 6 + 52 / n;
  uint32_t sum = rounds * kDelta;
  uint32_t y = v[0];
  do {
    const uint32_t e = (sum >> 2) & 3;
    uint32_t p = n - 1;
    for (; p > 0; --p) {
      const uint32_t z = v[p - 1];
      y = v[p] -= Mix(sum, y, z, p, e, k);
    }
    const uint32_t z = v[n - 1];
    y = v[0] -= Mix(sum, y, z, p, e, k);
    sum -= kDelta;
  } while (--rounds != 0);
}

}  // namespace

std::string Xxtea::Encrypt(std::string_view plain, std::string_view key) {
  // The plain bytes as little-endian words (at least one), then their length.
  const size_t dataWords = plain.empty() ? 1 : (plain.size() + 3) / 4;
  std::vector<uint32_t> v(dataWords + 1, 0u);
  for (size_t i = 0; i < plain.size(); ++i)
    v[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(plain[i])) << (8 * (i % 4));
  v[dataWords] = static_cast<uint32_t>(plain.size());
  EncryptWords(v, KeyWords(key));
  std::string out(v.size() * 4, '\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(v[i / 4] >> (8 * (i % 4)));
  return out;
}

std::optional<std::string> Xxtea::Decrypt(std::string_view cipher, std::string_view key) {
  // Eight bytes is the smallest output of Encrypt: one data word, even for empty text, and the
  // length word.
  if (cipher.size() < 8 || cipher.size() % 4 != 0) return std::nullopt;
  std::vector<uint32_t> v(cipher.size() / 4, 0u);
  for (size_t i = 0; i < cipher.size(); ++i)
    v[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(cipher[i])) << (8 * (i % 4));
  DecryptWords(v, KeyWords(key));
  const size_t dataWords = v.size() - 1;
  const size_t length = v.back();
  const size_t expectedWords = length == 0 ? 1 : (length + 3) / 4;
  // The length must need exactly the data words present: with two, 5 to 8 pass, while 4 or 9 is
  // rejected.
  if (length > dataWords * 4 || expectedWords != dataWords) return std::nullopt;
  std::string out(length, '\0');
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(v[i / 4] >> (8 * (i % 4)));
  // Bytes past the length were zero when encrypted.
  for (size_t i = length; i < dataWords * 4; ++i)
    if (static_cast<uint8_t>(v[i / 4] >> (8 * (i % 4))) != 0) return std::nullopt;
  return out;
}

}  // namespace game
