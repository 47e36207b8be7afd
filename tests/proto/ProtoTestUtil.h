#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "WireReader.h"

namespace prototest {

// The binary form of fixtures/<name>.txtpb, encoded by protoc at build time. Throws
// std::runtime_error naming the file when it cannot be read.
std::string ReadEncodedFixture(const std::string& name);

// Raw bytes written out by hand.
std::string Bytes(std::initializer_list<uint8_t> bytes);

// A packed payload of varints, encoded by hand (not through the protobuf runtime).
std::string PackedVarints(std::initializer_list<uint64_t> values);

// A packed payload of little-endian floats.
std::string PackedFloats(std::initializer_list<float> values);

// The bit pattern of a float, as a fixed32 field carries it.
uint64_t FloatBits(float value);

// One expected field on the wire: the path of field numbers from the root message, the wire
// type, and the number (varint, fixed) or payload (length-delimited) it must carry.
struct WireCase {
  const char* field;
  std::vector<uint32_t> path;
  WireType type;
  uint64_t value = 0;
  std::string payload;
};

WireCase VarintAt(const char* field, std::vector<uint32_t> path, uint64_t value);
WireCase LenAt(const char* field, std::vector<uint32_t> path, std::string payload);
WireCase Fixed32At(const char* field, std::vector<uint32_t> path, float value);

// Checks one expected field against serialized bytes (reports through gtest).
void ExpectOnWire(std::string_view bytes, const WireCase& expected);

}  // namespace prototest
