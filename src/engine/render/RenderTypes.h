#pragma once

#include <array>
#include <cstdint>

// Value types of the render backend: buffer handles and indirect draw arguments.
namespace engine {

// Instanced drawing works on buffers of this many elements (the most instances one draw takes).
inline constexpr uint32_t kInstanceBufferCapacity = 8192;
// An indirect-arguments buffer holds one IndirectDrawArgs: five unsigned ints.
inline constexpr uint32_t kIndirectArgsCount = 5;

// Element type of a GPU buffer. Quaternions are stored x, y, z, w (glm's order in memory).
enum class BufferFormat : uint8_t { Vector3, Quaternion, UInt32, Float };

// A buffer of one backend. Ids are never reused, so a released handle stays invalid.
struct GraphicsBuffer {
  uint32_t id = 0;
  bool IsNull() const { return id == 0; }
  bool operator==(const GraphicsBuffer&) const = default;
};

// The per-instance data of one instanced draw: a position, a rotation and a scale per
// instance (formats Vector3; Vector3 of three angles in radians, in the items' Euler order;
// Float, a uniform scale). 12, 12 and 4 bytes an element.
struct InstanceBuffers {
  GraphicsBuffer positions;
  GraphicsBuffer rotations;
  GraphicsBuffer scales;
  bool operator==(const InstanceBuffers&) const = default;
};

// Arguments of an indexed indirect draw, in the order the GPU reads them.
struct IndirectDrawArgs {
  uint32_t indexCount = 0;
  uint32_t instanceCount = 0;
  uint32_t startIndex = 0;
  uint32_t baseVertex = 0;
  uint32_t startInstance = 0;

  std::array<uint32_t, kIndirectArgsCount> ToArray() const {
    return {indexCount, instanceCount, startIndex, baseVertex, startInstance};
  }
  static IndirectDrawArgs FromArray(const std::array<uint32_t, kIndirectArgsCount>& a) {
    return {a[0], a[1], a[2], a[3], a[4]};
  }
  bool operator==(const IndirectDrawArgs&) const = default;
};

}  // namespace engine
