#include "engine/framework/ResourceManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/framework/AssetLoader.h"

namespace engine {
namespace {

// The file an asset path names: its resolved path, or "<name>.json" when that is missing and
// the name has no extension. Empty when the path is refused.
std::filesystem::path FileFor(std::string_view assetPath) {
  std::filesystem::path file = Paths::ResolveAsset(assetPath);
  if (file.empty()) return file;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec) && !file.has_extension()) {
    std::filesystem::path json = file;
    json += ".json";
    if (std::filesystem::exists(json, ec)) return json;
  }
  return file;
}

}  // namespace

ResourceManager::ResourceManager() {
  s_instance = this;
}

ResourceManager::~ResourceManager() {
  if (s_instance == this) s_instance = nullptr;
}

ResourceManager::LoadId ResourceManager::LoadAsset(std::string_view assetPath,
                                                   LoadAssetCallbacks callbacks, void* userData) {
  if (!callbacks.success) {
    Log::EngineError("LoadAsset '{}': no success callback given; request refused", assetPath);
    return 0;
  }
  Request& request = m_queue.emplace_back();
  request.id = m_nextId++;
  request.assetName = std::string(assetPath);
  request.callbacks = std::move(callbacks);
  request.userData = userData;
  request.requestedAt = Time::realtimeSinceStartup();
  return request.id;
}

bool ResourceManager::CancelLoad(LoadId id) {
  auto cancel = [id](std::vector<Request>& list) {
    for (Request& r : list)
      if (r.id == id && !r.cancelled) return r.cancelled = true;
    return false;
  };
  // A callback of the running batch may cancel a request that comes later in it.
  return cancel(m_queue) || cancel(m_running);
}

void ResourceManager::Update() {
  if (m_queue.empty()) return;
  if (m_updating) {
    Log::EngineWarning("ResourceManager::Update called from a load callback; ignored");
    return;
  }
  m_updating = true;
  m_running.clear();
  m_running.swap(m_queue);
  // Index loop: callbacks may queue new requests (into m_queue) while this batch runs.
  for (size_t i = 0; i < m_running.size(); ++i)
    if (!m_running[i].cancelled) Complete(m_running[i]);
  m_running.clear();
  m_updating = false;
}

void ResourceManager::Complete(Request& request) {
  std::string error;
  const Asset* asset = Acquire(request.assetName, &error);
  if (asset)
    CallSuccess(request, asset);
  else
    CallFailure(request, error);
}

const Asset* ResourceManager::Acquire(const std::string& assetName, std::string* error) {
  // A name asked for before whose file is still loaded: the path is not resolved again, so a
  // repeat load of a held asset (a form's script) costs no allocation.
  if (auto named = m_fileOfName.find(assetName); named != m_fileOfName.end()) {
    if (auto it = m_byFile.find(named->second); it != m_byFile.end()) {
      ++it->second.references;
      return it->second.asset.get();
    }
  }
  const std::filesystem::path file = FileFor(assetName);
  if (file.empty()) {
    *error = "Asset path '" + assetName +
             "' is refused: it is empty, absolute or climbs out of the content root";
    return nullptr;
  }
  const std::string key = file.lexically_normal().string();
  if (auto it = m_byFile.find(key); it != m_byFile.end()) {
    ++it->second.references;
    m_fileOfName.try_emplace(assetName, key);
    return it->second.asset.get();
  }
  AssetLoader::Result result = AssetLoader::Load(file, assetName);
  if (!result.asset) {
    *error = "Cannot load asset '" + assetName + "': " + result.error;
    return nullptr;
  }
  const Asset* asset = result.asset.get();
  m_byFile.emplace(key, Loaded{std::move(result.asset), 1});
  m_fileOf.emplace(asset, key);
  m_fileOfName.try_emplace(assetName, key);
  return asset;
}

void ResourceManager::CallSuccess(Request& request, const Asset* asset) {
  const float duration = std::max(0.0f, Time::realtimeSinceStartup() - request.requestedAt);
  try {
    request.callbacks.success(request.assetName, asset, duration, request.userData);
  } catch (const std::exception& e) {
    Log::EngineError("LoadAsset '{}': success callback threw: {}", request.assetName, e.what());
  }
}

void ResourceManager::CallFailure(Request& request, const std::string& error) {
  if (!request.callbacks.failure) {
    Log::EngineError("{}", error);
    return;
  }
  try {
    request.callbacks.failure(request.assetName, error, request.userData);
  } catch (const std::exception& e) {
    Log::EngineError("LoadAsset '{}': failure callback threw: {}", request.assetName, e.what());
  }
}

bool ResourceManager::UnloadAsset(const Asset* asset) {
  auto owner = m_fileOf.find(asset);
  if (owner == m_fileOf.end()) {
    Log::EngineWarning("UnloadAsset: the asset is not held by this resource manager");
    return false;
  }
  auto it = m_byFile.find(owner->second);
  if (--it->second.references > 0) return true;
  // Its names resolve afresh next time (the file may have changed or gone meanwhile).
  std::erase_if(m_fileOfName,
                [&owner](const auto& named) { return named.second == owner->second; });
  m_fileOf.erase(owner);
  m_byFile.erase(it);
  return true;
}

int ResourceManager::ReferenceCount(const Asset* asset) const {
  auto owner = m_fileOf.find(asset);
  return owner == m_fileOf.end() ? 0 : m_byFile.at(owner->second).references;
}

}  // namespace engine
