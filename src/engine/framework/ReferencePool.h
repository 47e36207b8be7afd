#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// Anything the reference pool hands out. Clear() resets every field before reuse.
class IReference {
 public:
  virtual ~IReference() = default;
  virtual void Clear() = 0;

 private:
  friend class ReferencePool;
  void* m_pool = nullptr;  // the pool that created it (only those may be released to it)
  bool m_parked = false;   // in the pool's free list
};

struct ReferencePoolInfo {
  std::string typeName;
  size_t unusedCount = 0;   // parked in the pool, ready to hand out
  size_t usingCount = 0;    // handed out, not yet released
  size_t acquireCount = 0;  // total acquisitions
  size_t releaseCount = 0;  // total releases
  size_t addCount = 0;      // objects created by the pool
};

// Per-type pools of reusable objects. Objects are owned by the pool; callers hold them
// between Acquire and Release. Single-threaded like the rest of the frame.
class ReferencePool {
 public:
  template <typename T>
  static T* Acquire() {
    static_assert(std::is_base_of_v<IReference, T>, "pooled types derive from IReference");
    // One map lookup per type for the whole run.
    static Pool& pool = PoolFor(typeid(T));
    ++pool.info.acquireCount;
    ++pool.info.usingCount;
    if (pool.free.empty()) Grow<T>(pool);
    IReference* p = pool.free.back();
    pool.free.pop_back();
    pool.info.unusedCount = pool.free.size();
    p->m_parked = false;
    return static_cast<T*>(p);
  }

  // Makes the pool of T own at least `count` objects (handed out or parked), the missing ones in
  // one batch, so that a caller who knows its peak use can have the room made at a quiet moment
  // instead of batch by batch as the use grows. Never shrinks the pool.
  template <typename T>
  static void Reserve(size_t count) {
    static_assert(std::is_base_of_v<IReference, T>, "pooled types derive from IReference");
    static Pool& pool = PoolFor(typeid(T));
    if (count > pool.ownedCount) AddBatch<T>(pool, count - pool.ownedCount);
  }

  // Clears the object and parks it for reuse. Releasing null is a no-op; releasing an object
  // twice, or one the pool did not create, is a caller fault: refused and logged, so the pool
  // never hands one object out twice.
  static void Release(IReference* reference);

  template <typename T>
  static ReferencePoolInfo GetInfo() {
    return PoolFor(typeid(T)).info;
  }
  static std::vector<ReferencePoolInfo> GetAllInfos();
  // Drops every parked object (objects in use stay valid and owned).
  static void ClearUnused();

 private:
  // Objects are made in batches, each batch one array: a pool that has reached its peak use
  // allocates nothing more, and one that is still growing allocates once per batch.
  struct Batch {
    virtual ~Batch() = default;
    virtual size_t Size() const = 0;
    virtual IReference* At(size_t i) = 0;
  };
  template <typename T>
  struct TypedBatch final : Batch {
    explicit TypedBatch(size_t n) : items(std::make_unique<T[]>(n)), count(n) {}
    size_t Size() const override { return count; }
    IReference* At(size_t i) override { return &items[i]; }
    std::unique_ptr<T[]> items;
    size_t count;
  };
  struct Pool {
    ReferencePoolInfo info;
    std::vector<std::unique_ptr<Batch>> owned;
    size_t ownedCount = 0;
    std::vector<IReference*> free;
  };
  static constexpr size_t kFirstBatch = 16;

  // Adds a batch as large as half of what the pool holds (at least kFirstBatch), parked, and
  // room in the free list for every object, so that releasing never reallocates it.
  template <typename T>
  static void Grow(Pool& pool) {
    AddBatch<T>(pool, std::max(kFirstBatch, pool.ownedCount / 2));
  }
  template <typename T>
  static void AddBatch(Pool& pool, size_t n) {
    auto batch = std::make_unique<TypedBatch<T>>(n);
    pool.ownedCount += n;
    pool.free.reserve(pool.ownedCount);
    for (size_t i = n; i-- > 0;) {
      IReference* p = batch->At(i);
      p->m_pool = &pool;
      p->m_parked = true;
      pool.free.push_back(p);
    }
    pool.owned.push_back(std::move(batch));
    pool.info.addCount += n;
    pool.info.unusedCount = pool.free.size();
  }
  static Pool& PoolFor(std::type_index type);
  static std::unordered_map<std::type_index, Pool>& Pools();
};

}  // namespace engine
