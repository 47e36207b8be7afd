#include "engine/host/AnalyticsProperties.h"

#include <algorithm>

namespace engine {

AnalyticsProperties::AnalyticsProperties(std::initializer_list<Entry> entries) {
  m_entries.reserve(entries.size());
  for (const Entry& entry : entries) Set(entry.first, entry.second);
}

void AnalyticsProperties::Set(const std::string& key, AnalyticsValue value) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&key](const Entry& entry) { return entry.first == key; });
  if (it != m_entries.end()) {
    it->second = std::move(value);
  } else {
    m_entries.emplace_back(key, std::move(value));
  }
}

void AnalyticsProperties::Merge(const AnalyticsProperties& other) {
  for (const Entry& entry : other.m_entries) Set(entry.first, entry.second);
}

bool AnalyticsProperties::Remove(const std::string& key) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&key](const Entry& entry) { return entry.first == key; });
  if (it == m_entries.end()) return false;
  m_entries.erase(it);
  return true;
}

const AnalyticsValue* AnalyticsProperties::Find(const std::string& key) const {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&key](const Entry& entry) { return entry.first == key; });
  return it == m_entries.end() ? nullptr : &it->second;
}

}  // namespace engine
