#include "engine/framework/ReferencePool.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

std::unordered_map<std::type_index, ReferencePool::Pool>& ReferencePool::Pools() {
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

void ReferencePool::ClearUnused() {
  for (auto& [type, pool] : Pools()) {
    for (IReference* p : pool.free) {
      auto it = std::find_if(pool.owned.begin(), pool.owned.end(),
                             [p](const auto& u) { return u.get() == p; });
      if (it != pool.owned.end()) pool.owned.erase(it);
    }
    pool.free.clear();
    pool.info.unusedCount = 0;
  }
}

}  // namespace engine
