/*
 * Looks up and lists the entries by name, and logs type mismatches for the typed templates in the
 * header.
 */
#include "engine/bt/Blackboard.h"

#include "engine/core/Log.h"

namespace engine::bt {

// The map's transparent std::less<> lets this search by string_view without building a
// std::string.
BlackboardEntry* Blackboard::FindEntry(std::string_view name) const {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : it->second.get();
}

std::vector<std::string> Blackboard::Names() const {
  std::vector<std::string> names;
  names.reserve(m_entries.size());
  for (const auto& [name, entry] : m_entries) names.push_back(name);
  return names;
}

void Blackboard::ReportMismatch(const BlackboardEntry& entry, const std::string& wanted) {
  Log::EngineError("blackboard entry '{}' holds {}, not {}", entry.name(), entry.typeLabel(),
                   wanted);
}

}  // namespace engine::bt
