/*
 * Turns bytes into Base64 text and back, three bytes to four characters at a time. Encoding sizes
 * the output once and fills it by index, closing a short last group with padding. Decoding looks
 * each character up in a table built at compile time from the same alphabet, so the two directions
 * cannot disagree. It collects six bits per character and writes a byte whenever eight are ready.
 * The first rule broken ends decoding through Fail.
 */
#include "game/playerdata/Base64.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace game {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr uint8_t kInvalid = 0xff;

// Bytes outside the alphabet keep kInvalid, which cannot be mistaken for a digit because real
// digits stop at 63.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

std::string Describe(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u <= 0x7e) return fmt::format("'{}'", c);
  return fmt::format("byte 0x{:02x}", u);
}

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
  std::string out;
  EncodeInto(bytes, out);
  return out;
}

void Base64::EncodeInto(std::string_view bytes, std::string& out) {
  // Rounds up to whole groups: 1 or 3 bytes give 4 characters, 4 bytes give 8.
  out.resize((bytes.size() + 2) / 3 * 4);
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t i = 0;
  size_t o = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // One or two bytes remain. For the single byte "A" (0x41), v is 0x410000, both digits are 16 and
  // the text is "QQ==".
  uint32_t v = uint32_t{in[i]} << 16;
  if (rest == 2) v |= uint32_t{in[i + 1]} << 8;
  out[o++] = kAlphabet[(v >> 18) & 63];
  out[o++] = kAlphabet[(v >> 12) & 63];
  out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : kPad;
  out[o++] = kPad;
}

bool Base64::Decode(std::string_view text, std::string& out, std::string* error) {
  out.clear();
  if (text.size() % 4 != 0)
    return Fail(error, fmt::format("length {} is not a multiple of 4", text.size()));
  out.reserve(text.size() / 4 * 3);
  // Padding may only close the last quantum: "xx==" or "xxx=".
  size_t pad = 0;
  // Reading size() - 2 is in range, since a non-empty text that passed the length test has at
  // least four characters.
  if (!text.empty() && text.back() == kPad) pad = text[text.size() - 2] == kPad ? 2 : 1;
  const size_t dataEnd = text.size() - pad;

  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < dataEnd; ++i) {
    const uint8_t v = kDecode[static_cast<uint8_t>(text[i])];
    if (v == kInvalid)
      return Fail(error,
                  fmt::format("{} at offset {} is not a Base64 character{}", Describe(text[i]), i,
                              text[i] == kPad ? " here (padding only ends the text)" : ""));
    // Bits already written out drift upwards and are masked off later; at most 12 pending bits
    // matter here.
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  // Leftover bits (4 after "xx==", 2 after "xxx=") must be zero in a canonical encoding.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
    return Fail(error,
                fmt::format("the character at offset {} has non-zero padding bits", dataEnd - 1));
  return true;
}

}  // namespace game
