/*
 * A small protobuf wire decoder that works without a schema. Fields splits one message level into
 * its fields using Cursor, and Find repeats that along a path, treating each payload as the next
 * level. Payloads are views into the input, so the caller's bytes must outlive the results.
 */
#include "WireReader.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace prototest {
namespace {

// Reads forward through a byte view. The position never passes the end, since Take checks before
// it advances, and malformed input throws.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}

  bool AtEnd() const { return m_pos == m_bytes.size(); }

  uint64_t Varint() {
    uint64_t result = 0;
    // Shifts run from 0 to 63, which allows ten bytes; a tenth byte that still has its top bit set
    // is rejected.
    for (int shift = 0; shift < 64; shift += 7) {
      const auto byte = static_cast<uint8_t>(Take(1)[0]);
      result |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return result;
    }
    Fail("varint longer than 10 bytes");
  }

  // The width must be at most 8, the size of the result. With 4, the upper half stays zero.
  uint64_t Fixed(size_t width) {
    uint64_t result = 0;
    std::memcpy(&result, Take(width).data(), width);  // little-endian host, as the wire
    return result;
  }

  std::string_view Take(size_t count) {
    // Comparing with the bytes left avoids adding an untested count to the position, which could
    // wrap for a huge length.
    if (count > m_bytes.size() - m_pos) Fail("field runs past the end");
    std::string_view part = m_bytes.substr(m_pos, count);
    m_pos += count;
    return part;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("malformed wire bytes at offset " + std::to_string(m_pos) + ": " +
                             what);
  }

 private:
  std::string_view m_bytes;
  size_t m_pos = 0;
};

}  // namespace

std::vector<WireField> WireReader::Fields(std::string_view bytes) {
  std::vector<WireField> fields;
  Cursor cursor(bytes);
  while (!cursor.AtEnd()) {
    const uint64_t tag = cursor.Varint();
    WireField field;
    // The low three bits are the wire type and the rest the number: 0x1a is field 3, type 2.
    field.number = static_cast<uint32_t>(tag >> 3);
    if (field.number == 0) cursor.Fail("field number 0");
    switch (tag & 7) {
      case 0:
        field.type = WireType::Varint;
        field.value = cursor.Varint();
        break;
      case 1:
        field.type = WireType::Fixed64;
        field.value = cursor.Fixed(8);
        break;
      case 2:
        field.type = WireType::Len;
        field.payload = cursor.Take(cursor.Varint());
        break;
      case 5:
        field.type = WireType::Fixed32;
        field.value = cursor.Fixed(4);
        break;
      default:
        cursor.Fail("unsupported wire type " + std::to_string(tag & 7));
    }
    fields.push_back(field);
  }
  return fields;
}

std::optional<WireField> WireReader::Find(std::string_view bytes,
                                          const std::vector<uint32_t>& path) {
  std::optional<WireField> found;
  std::string_view level = bytes;
  for (size_t i = 0; i < path.size(); ++i) {
    // Clears the outer match, so a miss deeper down is not answered with the parent field.
    found.reset();
    // The whole level is decoded before the search, so malformed bytes after the wanted field
    // still throw.
    for (const WireField& field : Fields(level)) {
      if (field.number == path[i]) {
        found = field;
        break;
      }
    }
    if (!found) return std::nullopt;
    if (i + 1 < path.size()) {
      // Only a length-delimited field can contain another level. The last field on the path may
      // have any supported type.
      if (found->type != WireType::Len) return std::nullopt;
      level = found->payload;
    }
  }
  return found;
}

// An empty payload gives an empty list; a varint cut off at the end throws.
std::vector<uint64_t> WireReader::PackedVarints(std::string_view payload) {
  std::vector<uint64_t> values;
  Cursor cursor(payload);
  while (!cursor.AtEnd()) values.push_back(cursor.Varint());
  return values;
}

}  // namespace prototest
