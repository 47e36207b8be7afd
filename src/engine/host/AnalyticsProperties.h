#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/host/AnalyticsValue.h"

namespace engine {

// Property map of analytics events and profiles. Keys keep the order they were first set in;
// setting a key again replaces its value in place.
//
// Cleared entries stay behind with their room: a map refilled for each event (the analytics
// manager keeps one) copies its keys and texts into room it has, with no allocation.
class AnalyticsProperties {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  AnalyticsProperties() = default;
  // Later entries with a key seen before replace the earlier value.
  AnalyticsProperties(std::initializer_list<Entry> entries);
  AnalyticsProperties(const AnalyticsProperties& other);
  // A moved-from map is empty.
  AnalyticsProperties(AnalyticsProperties&& other) noexcept;
  AnalyticsProperties& operator=(const AnalyticsProperties& other);
  AnalyticsProperties& operator=(AnalyticsProperties&& other) noexcept;

  void Set(std::string_view key, const AnalyticsValue& value);
  void Set(std::string_view key, AnalyticsValue&& value);
  // Sets a text value, copied into the room the entry has.
  void SetText(std::string_view key, std::string_view text);
  // Sets every entry of `other`, whose values win.
  void Merge(const AnalyticsProperties& other);
  bool Remove(std::string_view key);
  void Clear() { m_size = 0; }
  // Room for `entries` entries with keys of `keyLength` and texts of `textLength` bytes.
  void Reserve(size_t entries, size_t keyLength, size_t textLength);

  // Null when the key is not set.
  const AnalyticsValue* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.begin() + static_cast<std::ptrdiff_t>(m_size); }

  bool operator==(const AnalyticsProperties& other) const;

 private:
  // The entry of `key`, made (from a kept one when there is one) when missing.
  AnalyticsValue& Slot(std::string_view key);

  std::vector<Entry> m_entries;  // the first m_size are set; the rest are kept room
  size_t m_size = 0;
};

}  // namespace engine
