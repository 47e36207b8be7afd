/*
 * Keeps one pool per object type, found through a shared map created on first use. Objects
 * circulate between a pool's free list and its callers: Release clears and parks them, while
 * ClearUnused frees the batches that have nothing handed out. Each object's pool pointer and
 * parked flag decide whether a release is accepted.
 */
#include "engine/framework/ReferencePool.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

std::unordered_map<std::type_index, ReferencePool::Pool>& ReferencePool::Pools() {
  // Acquire and the pooled objects keep direct references to map entries, so entries must never be
  // erased; growth of an unordered_map does not move its elements.
  static std::unordered_map<std::type_index, Pool> pools;
  return pools;
}

ReferencePool::Pool& ReferencePool::PoolFor(std::type_index type) {
  auto& pools = Pools();
  auto it = pools.find(type);
  if (it == pools.end()) {
    it = pools.emplace(type, Pool{}).first;
    it->second.info.typeName = type.name();
  }
  return it->second;
}

void ReferencePool::Release(IReference* reference) {
  if (!reference) return;
  if (!reference->m_pool) {
    Log::EngineError("ReferencePool: {} released but not acquired from the pool",
                     typeid(*reference).name());
    return;
  }
  Pool& pool = *static_cast<Pool*>(reference->m_pool);
  if (reference->m_parked) {
    Log::EngineError("ReferencePool: {} released twice", pool.info.typeName);
    return;
  }
  reference->Clear();
  reference->m_parked = true;
  ++pool.info.releaseCount;
  if (pool.info.usingCount > 0) --pool.info.usingCount;
  pool.free.push_back(reference);
  pool.info.unusedCount = pool.free.size();
}

std::vector<ReferencePoolInfo> ReferencePool::GetAllInfos() {
  std::vector<ReferencePoolInfo> out;
  for (auto& [type, pool] : Pools()) out.push_back(pool.info);
  return out;
}

// Only whole batches can be given back: a batch with an object in use stays.
void ReferencePool::ClearUnused() {
  for (auto& [type, pool] : Pools()) {
    auto parked = [](Batch& batch) {
      for (size_t i = 0; i < batch.Size(); ++i)
        if (!batch.At(i)->m_parked) return false;
      return true;
    };
    for (auto it = pool.owned.begin(); it != pool.owned.end();) {
      Batch& batch = **it;
      if (!parked(batch)) {
        ++it;
        continue;
      }
      // Free-list pointers into the batch go first, since erasing it below destroys its array.
      // With two batches of 16 and one object in use, ownedCount drops from 32 to 16.
      for (size_t i = 0; i < batch.Size(); ++i) std::erase(pool.free, batch.At(i));
      pool.ownedCount -= batch.Size();
      it = pool.owned.erase(it);
    }
    pool.info.unusedCount = pool.free.size();
  }
}

}  // namespace engine
