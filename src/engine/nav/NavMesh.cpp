/*
 * Turns one block of Detour tile data into an owned mesh, and stores that tile as checked bytes
 * and reads it back. FromTileData takes over the block from its first statement and frees it on
 * each failure path. Deserialize checks the header, copies the tile into Detour memory and hands
 * the copy to FromTileData. Failures travel as text in the result, with its mesh left null.
 */
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourStatus.h>

#include <cstring>

#include <fmt/format.h>

namespace engine {
namespace {

// Cache layout: magic, format version, tile size, FNV-1a checksum of the tile, tile bytes.
// Header integers are little-endian; the tile itself is in Detour's native layout.
constexpr std::uint32_t kCacheMagic = 0x564e5753;  // "SWNV"
// Deserialize accepts this exact number only, so a change to the header or to the tile's meaning
// has to raise it, or old caches would be read as new ones.
constexpr std::uint32_t kCacheVersion = 1;
constexpr std::size_t kCacheHeaderSize = 16;

// Each byte is mixed in before the multiply, so the order of bytes counts as well as their values.
// Unsigned overflow wraps by definition, which the hash relies on.
std::uint32_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 16777619u;
  }
  return hash;
}

// Lowest byte first whatever the host: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* in) {
  std::uint32_t value = 0;
  // The cast comes before the shift because a byte promotes to signed int, where 0x80 << 24 would
  // reach the sign bit.
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return value;
}

NavMeshInfo InfoFromHeader(const dtMeshHeader& header) {
  NavMeshInfo info;
  info.boundsMin = Vector3(header.bmin[0], header.bmin[1], header.bmin[2]);
  info.boundsMax = Vector3(header.bmax[0], header.bmax[1], header.bmax[2]);
  // Detour stores the inverse of the cell size, so a factor of 4 gives 0.25; a zero factor gives 0
  // instead of a division by zero.
  info.cellSize = header.bvQuantFactor > 0.0f ? 1.0f / header.bvQuantFactor : 0.0f;
  info.agentRadius = header.walkableRadius;
  info.agentHeight = header.walkableHeight;
  info.agentMaxClimb = header.walkableClimb;
  info.polygonCount = header.polyCount;
  info.vertexCount = header.vertCount;
  return info;
}

}  // namespace

void NavMesh::DetourDeleter::operator()(dtNavMesh* mesh) const {
  dtFreeNavMesh(mesh);
}

NavMesh::~NavMesh() = default;

NavMeshResult NavMesh::FromTileData(unsigned char* data, int size) {
  NavMeshResult result;
  if (data == nullptr || size < static_cast<int>(sizeof(dtMeshHeader))) {
    dtFree(data);
    result.error = fmt::format("navigation mesh data too short ({} bytes)", size);
    return result;
  }
  std::unique_ptr<dtNavMesh, DetourDeleter> detour(dtAllocNavMesh());
  if (!detour) {
    dtFree(data);
    result.error = "navigation mesh: out of memory";
    return result;
  }
  // On success the flag makes the mesh free the block when it is destroyed, so only the failure
  // branch below may free it here.
  const dtStatus status = detour->init(data, size, DT_TILE_FREE_DATA);
  if (dtStatusFailed(status)) {
    // A tile that was not added still belongs to us.
    dtFree(data);
    if (status & DT_WRONG_MAGIC) {
      result.error = "navigation mesh data is not a Detour tile (wrong magic)";
    } else if (status & DT_WRONG_VERSION) {
      result.error = "navigation mesh data has an unsupported Detour version";
    } else {
      result.error = fmt::format("Detour could not load the navigation mesh (status 0x{:x})",
                                 static_cast<unsigned>(status));
    }
    return result;
  }
  // Detour's public getTile is the const overload, hence the const pointer. A mesh initialised
  // from a single block holds it as tile 0.
  const dtNavMesh* loaded = detour.get();
  const dtMeshTile* tile = loaded->getTile(0);
  result.mesh = std::make_unique<NavMesh>(Key{});
  result.mesh->m_info = InfoFromHeader(*tile->header);
  result.mesh->m_mesh = std::move(detour);
  return result;
}

std::vector<std::uint8_t> NavMesh::Serialize() const {
  const dtNavMesh* mesh = m_mesh.get();
  const dtMeshTile* tile = mesh->getTile(0);
  const auto* tileData = static_cast<const std::uint8_t*>(tile->data);
  const auto tileSize = static_cast<std::size_t>(tile->dataSize);
  std::vector<std::uint8_t> out;
  out.reserve(kCacheHeaderSize + tileSize);
  PutU32(out, kCacheMagic);
  PutU32(out, kCacheVersion);
  PutU32(out, static_cast<std::uint32_t>(tileSize));
  PutU32(out, Checksum(tileData, tileSize));
  out.insert(out.end(), tileData, tileData + tileSize);
  return out;
}

NavMeshResult NavMesh::Deserialize(std::span<const std::uint8_t> bytes) {
  NavMeshResult result;
  if (bytes.size() < kCacheHeaderSize) {
    result.error = fmt::format("navigation mesh cache too short ({} bytes)", bytes.size());
    return result;
  }
  const std::uint8_t* in = bytes.data();
  if (GetU32(in) != kCacheMagic) {
    result.error = "navigation mesh cache: not a navigation mesh cache (wrong magic)";
    return result;
  }
  if (const std::uint32_t version = GetU32(in + 4); version != kCacheVersion) {
    result.error = fmt::format("navigation mesh cache: version {} is not supported (expected {})",
                               version, kCacheVersion);
    return result;
  }
  const std::size_t tileSize = GetU32(in + 8);
  // The length was checked above, so the subtraction cannot wrap: 116 bytes must announce a tile
  // of 100. The match also keeps the checksum inside the span.
  if (tileSize != bytes.size() - kCacheHeaderSize) {
    result.error =
        fmt::format("navigation mesh cache: tile size {} does not match the {} bytes present",
                    tileSize, bytes.size() - kCacheHeaderSize);
    return result;
  }
  const std::uint8_t* tile = in + kCacheHeaderSize;
  if (Checksum(tile, tileSize) != GetU32(in + 12)) {
    result.error = "navigation mesh cache: checksum mismatch (damaged data)";
    return result;
  }
  // Detour keeps pointers into the tile, so it gets its own aligned copy.
  auto* data = static_cast<unsigned char*>(dtAlloc(tileSize, DT_ALLOC_PERM));
  if (data == nullptr) {
    result.error = "navigation mesh cache: out of memory";
    return result;
  }
  std::memcpy(data, tile, tileSize);
  // FromTileData owns the copy from here on, whatever it returns.
  result = FromTileData(data, static_cast<int>(tileSize));
  if (!result) result.error = "navigation mesh cache: " + result.error;
  return result;
}

}  // namespace engine
