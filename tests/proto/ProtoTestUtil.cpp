/*
 * Builds expected protobuf bytes and compares them with real ones, without using the protobuf
 * runtime. VarintAt, LenAt and Fixed32At describe an expected field; ExpectOnWire finds it through
 * WireReader and compares its type, then its number or payload. Encoders for packed lists supply
 * the payloads.
 */
#include "ProtoTestUtil.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

namespace prototest {

std::string ReadEncodedFixture(const std::string& name) {
  const std::string path = std::string(STACKWORKS_PROTO_FIXTURE_DIR) + "/" + name + ".bin";
  // Binary mode keeps the bytes from being altered by newline translation on platforms that do it.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open encoded fixture " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Bytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string PackedVarints(std::initializer_list<uint64_t> values) {
  std::string out;
  for (uint64_t value : values) {
    // Seven bits go out at a time, lowest first, with the top bit marking that more follow: 350
    // becomes 0xDE 0x02.
    while (value >= 0x80) {
      out.push_back(static_cast<char>((value & 0x7f) | 0x80));
      value >>= 7;
    }
    // Runs even for 0, which must still take one byte.
    out.push_back(static_cast<char>(value));
  }
  return out;
}

std::string PackedFloats(std::initializer_list<float> values) {
  std::string out;
  for (float value : values) {
    char raw[sizeof(float)];
    std::memcpy(raw, &value, sizeof raw);  // little-endian host, as the wire
    out.append(raw, sizeof raw);
  }
  return out;
}

uint64_t FloatBits(float value) {
  // The upper 32 bits of the result are zero, matching what the reader yields for a four-byte
  // field.
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

WireCase VarintAt(const char* field, std::vector<uint32_t> path, uint64_t value) {
  return WireCase{field, std::move(path), WireType::Varint, value, {}};
}

WireCase LenAt(const char* field, std::vector<uint32_t> path, std::string payload) {
  return WireCase{field, std::move(path), WireType::Len, 0, std::move(payload)};
}

WireCase Fixed32At(const char* field, std::vector<uint32_t> path, float value) {
  return WireCase{field, std::move(path), WireType::Fixed32, FloatBits(value), {}};
}

void ExpectOnWire(std::string_view bytes, const WireCase& expected) {
  SCOPED_TRACE(expected.field);
  const std::optional<WireField> found = WireReader::Find(bytes, expected.path);
  // Must stop here on a miss, because the checks below dereference the result.
  ASSERT_TRUE(found.has_value()) << "no field at the expected number";
  ASSERT_EQ(static_cast<uint32_t>(found->type), static_cast<uint32_t>(expected.type))
      << "wrong wire type";
  // Only one of value and payload is meaningful for a given wire type, so the other is not
  // compared.
  if (expected.type == WireType::Len) {
    EXPECT_EQ(std::string(found->payload), expected.payload);
  } else {
    EXPECT_EQ(found->value, expected.value);
  }
}

}  // namespace prototest
