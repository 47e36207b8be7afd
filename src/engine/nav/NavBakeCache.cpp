/*
 * Stores a baked navigation mesh on disk under a key hashed from the geometry and settings it was
 * built from. The caller computes Key() from the current input and passes it to Write() with the
 * mesh, and later to Load(), which refuses a file whose stored key differs. Load() reports each
 * failure through the result's error text, Write() through false and an optional message. Write()
 * builds the file under a temporary name and renames it, so a reader of the final name does not
 * meet a half-written one.
 */
#include "engine/nav/NavBakeCache.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

// File layout: magic, the key (little-endian), then NavMesh::Serialize's bytes, which carry
// their own size and checksum.
constexpr char kMagic[8] = {'S', 'W', 'N', 'A', 'V', 'B', 'K', '1'};
// 8 bytes of magic and 8 of key: the key starts at offset 8 and the mesh bytes at 16.
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 8;
// A baked map is a few hundred kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// 64-bit FNV-1a: each byte is XORed in and the hash is then multiplied by the prime, so the order
// of the bytes matters as well as their values.
class Fnv {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      m_hash ^= p[i];
      m_hash *= 1099511628211ull;
    }
  }
  // Hashes the bit pattern, so any change of a float counts, even 0.0 against -0.0, which compare
  // equal.
  void Float(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    Bytes(&bits, sizeof(bits));
  }
  // Widens to 64 bits, so each count, index and integer setting feeds exactly eight bytes.
  void Int(std::int64_t value) { Bytes(&value, sizeof(value)); }
  void Vec(const Vector3& v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Box(const NavBox& box) {
    Vec(box.center);
    Vec(box.halfExtents);
    Float(box.yawDegrees);
  }
  std::uint64_t Value() const { return m_hash; }

 private:
  std::uint64_t m_hash = 14695981039346656037ull;
};

}  // namespace

std::uint64_t NavBakeCache::Key(const NavBuildInput& input, const NavBuildSettings& s) {
  Fnv h;
  // Counts first, so lists that shift items between them never hash alike.
  h.Int(static_cast<std::int64_t>(input.floorVertices.size()));
  for (const Vector3& v : input.floorVertices) h.Vec(v);
  h.Int(static_cast<std::int64_t>(input.floorIndices.size()));
  for (int i : input.floorIndices) h.Int(i);
  h.Int(static_cast<std::int64_t>(input.floorBoxes.size()));
  for (const NavBox& b : input.floorBoxes) h.Box(b);
  h.Int(static_cast<std::int64_t>(input.obstacles.size()));
  for (const NavBox& b : input.obstacles) h.Box(b);
  // The order of this list is part of the key: reordering it or adding a setting changes the keys,
  // and files already baked are then refused. A new setting that affects the bake must be added
  // here, or a stale mesh would still match.
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                  s.agentMaxSlope, s.regionMinSize, s.regionMergeSize, s.edgeMaxLength,
                  s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    h.Float(f);
  h.Int(s.maxGridCells);
  return h.Value();
}

std::filesystem::path NavBakeCache::FileFor(const std::filesystem::path& dir,
                                            const std::string& sceneName) {
  return dir / (sceneName + ".navmesh");
}

NavMeshResult NavBakeCache::Load(const std::filesystem::path& file, std::uint64_t key) {
  NavMeshResult result;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    result.error = fmt::format("no baked mesh at '{}'", file.string());
    return result;
  }
  // Checked before the buffer is allocated. The lower bound keeps the reads of magic and key
  // inside it; a file of exactly 16 bytes passes and leaves Deserialize an empty span.
  if (size < kHeaderSize || size > kMaxFileBytes) {
    result.error =
        fmt::format("'{}' is not a baked navigation mesh ({} bytes)", file.string(), size);
    return result;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    result.error = fmt::format("cannot read '{}'", file.string());
    return result;
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    result.error = fmt::format("'{}' is not a baked navigation mesh (wrong magic)", file.string());
    return result;
  }
  std::uint64_t stored = 0;
  // Assembled byte by byte, lowest first, to mirror Write() on a machine of any byte order: stored
  // bytes 34 12 followed by zeros give 0x1234.
  for (int i = 0; i < 8; ++i)
    stored |= static_cast<std::uint64_t>(bytes[sizeof(kMagic) + i]) << (8 * i);
  // Compared before Deserialize, so a stale file costs no parsing.
  if (stored != key) {
    result.error = fmt::format("'{}' was baked from other geometry or settings", file.string());
    return result;
  }
  result = NavMesh::Deserialize(std::span<const std::uint8_t>(bytes).subspan(kHeaderSize));
  if (!result.mesh) result.error = fmt::format("'{}': {}", file.string(), result.error);
  return result;
}

bool NavBakeCache::Write(const std::filesystem::path& file, std::uint64_t key, const NavMesh& mesh,
                         std::string* error) {
  std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(key >> (8 * i)));
  const std::vector<std::uint8_t> body = mesh.Serialize();
  bytes.insert(bytes.end(), body.begin(), body.end());
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the temporary file cannot be opened.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Placed beside the target, so the rename stays within one directory: a.navmesh is first written
  // as a.navmesh.tmp.
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    // The inner scope closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open: the stream is then already in a failed state, and write and
    // flush leave it so.
    if (!out.flush()) {
      if (error) *error = fmt::format("cannot write '{}'", temp.string());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  // Replaces an existing file of that name; until this succeeds the earlier bake stays in place.
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // The message is made before the cleanup, because remove() reuses ec and would overwrite the
    // rename's error.
    if (error) *error = fmt::format("cannot move '{}' into place: {}", file.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
