#pragma once

#include <string>
#include <string_view>

#include "engine/framework/Asset.h"

namespace engine {

// Any other file, read whole: bytes, or text for text files (".bytes", ".lua", ".xml", ...).
class BytesAsset final : public Asset {
 public:
  BytesAsset(std::string name, std::filesystem::path path, std::string bytes)
      : Asset(AssetKind::Bytes, std::move(name), std::move(path)), m_bytes(std::move(bytes)) {}

  const std::string& Bytes() const { return m_bytes; }
  std::string_view Text() const { return m_bytes; }

 private:
  std::string m_bytes;
};

}  // namespace engine
