#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/framework/Asset.h"

namespace engine {

struct LoadAssetCallbacks {
  // (asset name as requested, the loaded asset, seconds from the request to completion,
  // user data). The asset stays valid until it is handed back with UnloadAsset.
  std::function<void(const std::string& assetName, const Asset* asset, float duration,
                     void* userData)>
      success;
  // (asset name as requested, what went wrong and where, user data).
  std::function<void(const std::string& assetName, const std::string& error, void* userData)>
      failure;
};

// Asynchronous asset loading. LoadAsset queues a request; the next Update (once per frame)
// completes it and calls back there, never inside LoadAsset. Requests made from a callback
// complete on the following Update.
//
// Asset paths resolve under the content root with Paths::ResolveAsset ("Assets/" dropped;
// empty, absolute and climbing paths are refused). When that file is missing and the name has
// no extension, "<name>.json" is tried. The file name picks the kind (see AssetLoader):
// ".obj" mesh, ".mat.json" material, other ".json" parsed JSON, ".wav"/".ogg" sound, anything
// else bytes. A refused path, a missing or unreadable file and a parse failure each end in the
// failure callback with a text naming the asset, the file and the fault.
//
// Ownership: the manager owns every loaded asset and counts references to it. Each success
// callback hands out one reference; UnloadAsset gives one back, and the asset is destroyed with
// its last reference. While any reference is out, loading the same file again (under any name
// that resolves to it) gives the same object without reading the file. Destroying the manager
// destroys every asset and drops pending requests without calling back, so holders must be
// gone (or have unloaded) by then.
class ResourceManager {
 public:
  using LoadId = uint64_t;

  ResourceManager();
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // The latest manager created, cleared when it is destroyed.
  static ResourceManager* Instance() { return s_instance; }

  // Queues a load. Returns its id (for CancelLoad), or 0 when `callbacks` has no success
  // function (refused and logged: nobody could take the asset).
  LoadId LoadAsset(std::string_view assetPath, LoadAssetCallbacks callbacks,
                   void* userData = nullptr);
  // Drops a request that has not completed: neither callback will run. False when unknown.
  bool CancelLoad(LoadId id);

  // Completes every request queued before this call.
  void Update();

  // Gives back one reference to an asset from a success callback. False (logged) for a
  // pointer the manager does not hold.
  bool UnloadAsset(const Asset* asset);

  size_t LoadingCount() const { return m_queue.size(); }
  size_t LoadedCount() const { return m_byFile.size(); }
  // References out on the asset; 0 when the manager does not hold it.
  int ReferenceCount(const Asset* asset) const;

 private:
  struct Request {
    LoadId id = 0;
    std::string assetName;
    LoadAssetCallbacks callbacks;
    void* userData = nullptr;
    float requestedAt = 0.0f;
    bool cancelled = false;
  };
  struct Loaded {
    std::unique_ptr<Asset> asset;
    int references = 0;
  };

  void Complete(Request& request);
  const Asset* Acquire(const std::string& assetName, std::string* error);
  void CallSuccess(Request& request, const Asset* asset);
  void CallFailure(Request& request, const std::string& error);

  std::vector<Request> m_queue;
  std::vector<Request> m_running;  // the batch being completed; kept to reuse its storage
  std::unordered_map<std::string, Loaded> m_byFile;
  std::unordered_map<const Asset*, std::string> m_fileOf;
  // The file each name asked for resolved to, while that file is loaded.
  std::unordered_map<std::string, std::string> m_fileOfName;
  LoadId m_nextId = 1;
  bool m_updating = false;

  static inline ResourceManager* s_instance = nullptr;
};

}  // namespace engine
