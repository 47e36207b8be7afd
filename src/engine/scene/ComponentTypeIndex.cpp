#include "engine/scene/ComponentTypeIndex.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine {
namespace {

struct Numbers {
  std::mutex mutex;
  // By the type_info's address first (one compare), then by the type itself: the same type may
  // have more than one type_info object across shared libraries.
  std::unordered_map<const std::type_info*, uint16_t> byAddress;
  std::unordered_map<std::type_index, uint16_t> byType;
};

Numbers& TheNumbers() {
  static Numbers numbers;
  return numbers;
}

}  // namespace

uint16_t ComponentTypeIndex::Of(const std::type_info& type) {
  Numbers& n = TheNumbers();
  std::lock_guard lock(n.mutex);
  if (auto it = n.byAddress.find(&type); it != n.byAddress.end()) return it->second;
  auto [it, added] = n.byType.try_emplace(std::type_index(type), kNone);
  if (added && n.byType.size() <= kCapacity)
    it->second = static_cast<uint16_t>(n.byType.size() - 1);
  n.byAddress.emplace(&type, it->second);
  return it->second;
}

}  // namespace engine
