#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/AnalyticsValue.h"

namespace engine {

// Property map of analytics events and profiles. Keys keep the order they were first set in;
// setting a key again replaces its value in place.
class AnalyticsProperties {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  AnalyticsProperties() = default;
  // Later entries with a key seen before replace the earlier value.
  AnalyticsProperties(std::initializer_list<Entry> entries);

  void Set(const std::string& key, AnalyticsValue value);
  // Sets every entry of `other`, whose values win.
  void Merge(const AnalyticsProperties& other);
  bool Remove(const std::string& key);
  void Clear() { m_entries.clear(); }

  // Null when the key is not set.
  const AnalyticsValue* Find(const std::string& key) const;
  bool Contains(const std::string& key) const { return Find(key) != nullptr; }

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

  bool operator==(const AnalyticsProperties& other) const = default;

 private:
  std::vector<Entry> m_entries;
};

}  // namespace engine
