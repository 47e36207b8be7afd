#pragma once

#include <cstdint>

#include "engine/framework/Asset.h"

namespace engine {

// A ".wav" or ".ogg" clip: a checked reference to the file, which the audio backend opens (and
// decodes or streams) itself. Path() is the resolved file.
class SoundAsset final : public Asset {
 public:
  SoundAsset(std::string name, std::filesystem::path path, uintmax_t fileSize, float lengthSeconds)
      : Asset(AssetKind::Sound, std::move(name), std::move(path)),
        m_fileSize(fileSize),
        m_lengthSeconds(lengthSeconds) {}

  uintmax_t FileSize() const { return m_fileSize; }
  // Playing time of the clip, read from a WAV file's header; negative when not known (OGG, or
  // a header this reader does not follow).
  float LengthSeconds() const { return m_lengthSeconds; }

 private:
  uintmax_t m_fileSize;
  float m_lengthSeconds;
};

}  // namespace engine
