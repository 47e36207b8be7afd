#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace prototest {

enum class WireType : uint32_t { Varint = 0, Fixed64 = 1, Len = 2, Fixed32 = 5 };

// One field as it sits on the wire: its number and wire type, the number for varint and
// fixed fields, the payload for length-delimited ones (a view into the parsed bytes).
struct WireField {
  uint32_t number = 0;
  WireType type = WireType::Varint;
  uint64_t value = 0;
  std::string_view payload;
};

// A hand-written reader of the protobuf wire format, independent of the generated classes, so
// that tests can hold field numbers and wire types against the raw bytes.
class WireReader {
 public:
  // The top-level fields of one serialized message, in order. Throws std::runtime_error
  // naming the offset when the bytes are malformed.
  static std::vector<WireField> Fields(std::string_view bytes);

  // Follows field numbers through nested messages (the first occurrence at each level) and
  // returns the field the last number names, or nothing when a step is missing.
  static std::optional<WireField> Find(std::string_view bytes, const std::vector<uint32_t>& path);

  // The numbers of a packed repeated varint payload.
  static std::vector<uint64_t> PackedVarints(std::string_view payload);
};

}  // namespace prototest
