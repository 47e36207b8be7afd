/*
 * Turns a file on disk into a typed asset, or into an error text that names the file. Load checks
 * that the path is a regular file, KindOf picks the kind from the lower-cased name, and LoadKind
 * passes the file to the loader for that kind. Materials go through the JSON loader first and are
 * then checked field by field. Meshes are parsed by tinyobjloader and merged into one indexed
 * vertex list. No state is kept between calls; a result carries either an asset or an error.
 */
#include "engine/framework/AssetLoader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/framework/BytesAsset.h"
#include "engine/framework/JsonAsset.h"
#include "engine/framework/MaterialAsset.h"
#include "engine/framework/MeshAsset.h"
#include "engine/framework/SoundAsset.h"

namespace engine {
namespace {

using Result = AssetLoader::Result;

Result Fail(const std::filesystem::path& file, std::string_view what) {
  return {nullptr, "'" + file.string() + "': " + std::string(what)};
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The length test must come first: with a longer suffix the unsigned subtraction would wrap around
// and substr would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Text without a line break comes back whole, since find then returns end() and the erased range
// is empty.
std::string FirstLine(std::string text) {
  text.erase(std::find(text.begin(), text.end(), '\n'), text.end());
  return text;
}

// Gives every vertex flagged in `needsNormal` the normalized sum of the (area-weighted) normals
// of the triangles that use it.
void FillMissingNormals(std::vector<MeshAsset::Vertex>& vertices,
                        const std::vector<uint32_t>& indices,
                        const std::vector<bool>& needsNormal) {
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vector3& a = vertices[indices[t]].position;
    const Vector3& b = vertices[indices[t + 1]].position;
    const Vector3& c = vertices[indices[t + 2]].position;
    // Left unnormalized on purpose: the length of the cross product is twice the triangle's area,
    // so larger triangles pull the sum harder. Legs of length 1 at a right angle give length 1,
    // legs of length 2 give length 4.
    const Vector3 faceNormal = glm::cross(b - a, c - a);
    for (size_t k = 0; k < 3; ++k)
      if (needsNormal[indices[t + k]]) vertices[indices[t + k]].normal += faceNormal;
  }
  // Normals that came from the file are skipped and keep the length they had there. A sum of zero,
  // as from triangles without area, stays zero, because dividing by it would give NaN.
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (!needsNormal[i]) continue;
    const float length = glm::length(vertices[i].normal);
    if (length > 0.0f) vertices[i].normal /= length;
  }
}

// The top byte is widened before the shift because a value of 128 or more shifted by 24 would not
// fit a signed int. Example: the bytes 44 AC 00 00 (hex) give 68 + 172 * 256 = 44100.
uint32_t ReadLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Length of a RIFF/WAVE clip from its "fmt " byte rate and "data" size; -1 when the stream is
// not such a file. Only chunk headers are read, not the samples.
float WavLengthSeconds(std::istream& in) {
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), sizeof(riff)) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return -1.0f;
  // Stays 0 until a "fmt " chunk has been read, so a "data" chunk that comes first yields -1
  // instead of a division by zero.
  uint32_t byteRate = 0;
  unsigned char header[8];
  // A bounded walk: a damaged file cannot keep it going.
  for (int chunk = 0; chunk < 64 && in.read(reinterpret_cast<char*>(header), 8); ++chunk) {
    const uint32_t size = ReadLe32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16) {
      unsigned char fmt[16];
      if (!in.read(reinterpret_cast<char*>(fmt), sizeof(fmt))) return -1.0f;
      // The byte rate follows the format tag (2 bytes), the channel count (2) and the sample rate
      // (4), hence offset 8.
      byteRate = ReadLe32(fmt + 8);
      // Skips what is left of the chunk after the 16 bytes just read: a size of 18 moves on by 2,
      // a size of 16 by nothing. The test for size >= 16 keeps the subtraction from wrapping.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(header, "data", 4) == 0) {
      // For example, 176400 data bytes at 88200 bytes per second make 2 seconds.
      return byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : -1.0f;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);  // chunks are padded to even sizes
    }
  }
  return -1.0f;
}

}  // namespace

// The order matters: ".mat.json" also ends in ".json", so the longer suffix has to be tried first.
// "Box.MAT.JSON" is lowered and becomes a material.
AssetKind AssetLoader::KindOf(const std::filesystem::path& file) {
  const std::string name = Lower(file.filename().string());
  if (EndsWith(name, ".mat.json")) return AssetKind::Material;
  if (EndsWith(name, ".json")) return AssetKind::Json;
  if (EndsWith(name, ".obj")) return AssetKind::Mesh;
  if (EndsWith(name, ".wav") || EndsWith(name, ".ogg")) return AssetKind::Sound;
  return AssetKind::Bytes;
}

Result AssetLoader::Load(const std::filesystem::path& file, const std::string& name) {
  std::error_code ec;
  // The overload with an error code reports trouble in the status instead of throwing, which
  // matters here because this call is outside the try block.
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return Fail(file, "no such file");
  if (!std::filesystem::is_regular_file(status)) return Fail(file, "not a regular file");
  try {
    return LoadKind(KindOf(file), file, name);
  } catch (const std::exception& e) {
    // Allocation failures and the like: reported as this asset's failure, never thrown on.
    return Fail(file, std::string("loading failed: ") + e.what());
  }
}

Result AssetLoader::LoadKind(AssetKind kind, const std::filesystem::path& file,
                             const std::string& name) {
  switch (kind) {
    case AssetKind::Mesh:
      return LoadMesh(file, name);
    case AssetKind::Material:
      return LoadMaterial(file, name);
    case AssetKind::Json:
      return LoadJson(file, name);
    case AssetKind::Sound:
      return LoadSound(file, name);
    case AssetKind::Bytes:
      return LoadBytes(file, name);
  }
  return Fail(file, "unknown asset kind");
}

// On success *bytes holds the content and *error is untouched. On failure *error already names the
// file, so callers pass it on as it is instead of wrapping it in Fail. A file that shrinks after
// its size was taken gives a short read and counts as failed.
bool AssetLoader::ReadWhole(const std::filesystem::path& file, std::string* bytes,
                            std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "'" + file.string() + "': cannot be opened for reading";
    return false;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  bytes->resize(ec ? 0 : static_cast<size_t>(size));
  in.read(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  if (static_cast<size_t>(in.gcount()) != bytes->size() || in.bad()) {
    *error = "'" + file.string() + "': read failed";
    return false;
  }
  return true;
}

Result AssetLoader::LoadBytes(const std::filesystem::path& file, const std::string& name) {
  std::string bytes, error;
  if (!ReadWhole(file, &bytes, &error)) return {nullptr, error};
  return {std::make_unique<BytesAsset>(name, file, std::move(bytes)), {}};
}

Result AssetLoader::LoadSound(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(file, "cannot be opened for reading");
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return Fail(file, "sound file is empty");
  // The clip length does not decide success: an ".ogg" file has no RIFF header, so it loads with a
  // length of -1.
  return {std::make_unique<SoundAsset>(name, file, size, WavLengthSeconds(in)), {}};
}

Result AssetLoader::LoadJson(const std::filesystem::path& file, const std::string& name) {
  std::string text, error;
  if (!ReadWhole(file, &text, &error)) return {nullptr, error};
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The parser's text names the line, the column and what it expected there.
    return Fail(file, std::string("not valid JSON: ") + e.what());
  }
  return {std::make_unique<JsonAsset>(name, file, std::move(json)), {}};
}

Result AssetLoader::LoadMaterial(const std::filesystem::path& file, const std::string& name) {
  // `parsed` owns the JSON tree that `json` and the iterators below refer to, so it has to live
  // until the material is built.
  Result parsed = LoadJson(file, name);
  if (!parsed.asset) return parsed;
  const nlohmann::json& json = parsed.asset->AsJson()->Json();
  if (!json.is_object()) return Fail(file, "a material must be a JSON object");

  auto shader = json.find("shader");
  // The tests run left to right: the iterator is compared with end() before it is used, and the
  // type is known before the text is taken.
  if (shader == json.end() || !shader->is_string() || shader->get<std::string>().empty())
    return Fail(file, "material needs \"shader\": a non-empty text");

  // Without a "color" key the material keeps a default-constructed Color; a key of the wrong shape
  // is an error, not a fallback.
  Color color;
  if (auto c = json.find("color"); c != json.end()) {
    const bool shaped =
        c->is_array() && (c->size() == 3 || c->size() == 4) &&
        std::all_of(c->begin(), c->end(), [](const auto& v) { return v.is_number(); });
    if (!shaped) return Fail(file, "material \"color\" must be [r, g, b] or [r, g, b, a] numbers");
    color.r = (*c)[0].get<float>();
    color.g = (*c)[1].get<float>();
    color.b = (*c)[2].get<float>();
    // Three numbers mean opaque: [1, 0.5, 0] gives r 1, g 0.5, b 0 and a 1.
    color.a = c->size() == 4 ? (*c)[3].get<float>() : 1.0f;
  }

  std::map<std::string, float, std::less<>> floats;
  if (auto f = json.find("floats"); f != json.end()) {
    if (!f->is_object()) return Fail(file, "material \"floats\" must be an object of numbers");
    // One entry that is not a number fails the whole material. A missing "floats" key just leaves
    // the map empty.
    for (const auto& [key, value] : f->items()) {
      if (!value.is_number())
        return Fail(file, "material \"floats\" entry \"" + key + "\" must be a number");
      floats[key] = value.get<float>();
    }
  }
  return {std::make_unique<MaterialAsset>(name, file, shader->get<std::string>(), color,
                                          std::move(floats)),
          {}};
}

Result AssetLoader::LoadMesh(const std::filesystem::path& file, const std::string& name) {
  tinyobj::ObjReaderConfig config;
  config.triangulate = true;
  config.vertex_color = false;
  // Material libraries named in the OBJ are looked up in the OBJ's own folder.
  config.mtl_search_path = file.parent_path().string();
  tinyobj::ObjReader reader;
  if (!reader.ParseFromFile(file.string(), config)) {
    const std::string why = FirstLine(reader.Error());
    return Fail(file, "OBJ parse failed: " + (why.empty() ? std::string("unknown error") : why));
  }
  // Warnings are logged and loading goes on; only a failed parse rejects the file.
  if (!reader.Warning().empty())
    Log::EngineWarning("Mesh '{}': {}", file.string(), FirstLine(reader.Warning()));

  const tinyobj::attrib_t& attrib = reader.GetAttrib();
  // The arrays are flat with three floats per entry, so 24 floats are 8 positions.
  const int positionCount = static_cast<int>(attrib.vertices.size() / 3);
  const int normalCount = static_cast<int>(attrib.normals.size() / 3);
  std::vector<MeshAsset::Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<bool> needsNormal;
  // One output vertex per distinct (position, normal) pair of the file.
  std::unordered_map<uint64_t, uint32_t> remap;

  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    for (const tinyobj::index_t& corner : shape.mesh.indices) {
      // Both index checks run before the index is used to read the arrays. Indices are zero-based
      // here while OBJ files count from 1, hence the + 1 in the messages.
      if (corner.vertex_index < 0 || corner.vertex_index >= positionCount)
        return Fail(file, "a face of '" + shape.name + "' uses vertex " +
                              std::to_string(corner.vertex_index + 1) + " but the file has " +
                              std::to_string(positionCount));
      // A negative normal index passes, since it marks a corner without a normal.
      if (corner.normal_index >= normalCount)
        return Fail(file, "a face of '" + shape.name + "' uses normal " +
                              std::to_string(corner.normal_index + 1) + " but the file has " +
                              std::to_string(normalCount));
      // Packs the position index into the high half and the normal index plus 1 into the low half,
      // so that "no normal" (-1) becomes 0 and cannot spill into the high half. Position 2 with
      // normal 5 gives (2 << 32) | 6.
      const uint64_t key = (static_cast<uint64_t>(corner.vertex_index) << 32) |
                           static_cast<uint32_t>(corner.normal_index + 1);
      // Offers the next free index; a pair seen before keeps its first one. Two triangles that
      // share an edge and have no normals give 6 indices but only 4 vertices.
      auto [it, added] = remap.try_emplace(key, static_cast<uint32_t>(vertices.size()));
      if (added) {
        const size_t p = static_cast<size_t>(corner.vertex_index) * 3;
        MeshAsset::Vertex v{{attrib.vertices[p], attrib.vertices[p + 1], attrib.vertices[p + 2]},
                            {0.0f, 0.0f, 0.0f}};
        if (corner.normal_index >= 0) {
          const size_t n = static_cast<size_t>(corner.normal_index) * 3;
          v.normal = {attrib.normals[n], attrib.normals[n + 1], attrib.normals[n + 2]};
        }
        vertices.push_back(v);
        // Grows in step with `vertices`, because FillMissingNormals uses the same index for both.
        needsNormal.push_back(corner.normal_index < 0);
      }
      indices.push_back(it->second);
    }
  }
  if (indices.empty()) return Fail(file, "OBJ has no faces");
  // FillMissingNormals and the finished mesh read the indices in threes, so a leftover corner is
  // refused here.
  if (indices.size() % 3 != 0) return Fail(file, "OBJ faces are not all triangles");
  // Runs after all shapes are merged: `remap` spans them, so a vertex may collect normals from
  // triangles of several shapes. The sums start from the zero normals set above.
  FillMissingNormals(vertices, indices, needsNormal);
  return {std::make_unique<MeshAsset>(name, file, std::move(vertices), std::move(indices)), {}};
}

}  // namespace engine
