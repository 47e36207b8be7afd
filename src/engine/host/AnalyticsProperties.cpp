/*
 * Keeps properties in one vector whose first m_size entries are set, while those behind are spares
 * that lend their string storage to later keys. The setters find or make an entry through Slot and
 * then overwrite its value. Searches and comparison run from begin() to end(), so they do not see
 * the spares. A key is held once because Slot looks for it before adding.
 */
#include "engine/host/AnalyticsProperties.h"

#include <algorithm>
#include <utility>

namespace engine {

AnalyticsProperties::AnalyticsProperties(std::initializer_list<Entry> entries) {
  m_entries.reserve(entries.size());
  for (const Entry& entry : entries) Set(entry.first, entry.second);
}

// Takes the set entries but not the spares.
AnalyticsProperties::AnalyticsProperties(const AnalyticsProperties& other)
    : m_entries(other.begin(), other.end()), m_size(other.m_size) {}

AnalyticsProperties::AnalyticsProperties(AnalyticsProperties&& other) noexcept
    : m_entries(std::move(other.m_entries)), m_size(std::exchange(other.m_size, 0)) {
  // With a size of 0, entries left here would count as spares, so the vector is emptied too.
  other.m_entries.clear();
}

AnalyticsProperties& AnalyticsProperties::operator=(AnalyticsProperties&& other) noexcept {
  if (this == &other) return *this;
  m_entries = std::move(other.m_entries);
  m_size = std::exchange(other.m_size, 0);
  other.m_entries.clear();
  return *this;
}

AnalyticsProperties& AnalyticsProperties::operator=(const AnalyticsProperties& other) {
  if (this == &other) return *this;
  // Clearing and merging, rather than copying the vector, refills the entries already here. The
  // self check above matters: Clear would otherwise empty the source as well.
  Clear();
  Merge(other);
  return *this;
}

// A reused spare still holds the value of its former key, so the caller must overwrite what it
// gets.
AnalyticsValue& AnalyticsProperties::Slot(std::string_view key) {
  auto it = std::find_if(begin(), end(), [key](const Entry& entry) { return entry.first == key; });
  if (it != end()) return m_entries[static_cast<size_t>(it - begin())].second;
  if (m_size == m_entries.size()) m_entries.emplace_back();
  Entry& entry = m_entries[m_size++];
  entry.first.assign(key);
  return entry.second;
}

void AnalyticsProperties::Set(std::string_view key, const AnalyticsValue& value) {
  Slot(key) = value;
}

void AnalyticsProperties::Set(std::string_view key, AnalyticsValue&& value) {
  Slot(key) = std::move(value);
}

void AnalyticsProperties::SetText(std::string_view key, std::string_view text) {
  Slot(key).AssignText(text);
}

void AnalyticsProperties::Merge(const AnalyticsProperties& other) {
  for (const Entry& entry : other) Set(entry.first, entry.second);
}

bool AnalyticsProperties::Remove(std::string_view key) {
  auto it = std::find_if(begin(), end(), [key](const Entry& entry) { return entry.first == key; });
  if (it == end()) return false;
  // The removed entry moves behind the set ones, where its room is kept.
  const auto at = m_entries.begin() + (it - begin());
  // Removing A from A, B, C with one spare X gives B, C, A, X: the order of the others holds, and
  // A becomes the first spare once m_size drops to 2.
  std::rotate(at, at + 1, m_entries.begin() + static_cast<std::ptrdiff_t>(m_size));
  --m_size;
  return true;
}

void AnalyticsProperties::Reserve(size_t entries, size_t keyLength, size_t textLength) {
  // Grows only, since shrinking could drop set entries; the added ones are spares because m_size
  // stays as it is.
  if (m_entries.size() < entries) m_entries.resize(entries);
  for (Entry& entry : m_entries) {
    entry.first.reserve(keyLength);
    entry.second.ReserveText(textLength);
  }
}

const AnalyticsValue* AnalyticsProperties::Find(std::string_view key) const {
  auto it = std::find_if(begin(), end(), [key](const Entry& entry) { return entry.first == key; });
  return it == end() ? nullptr : &it->second;
}

bool AnalyticsProperties::operator==(const AnalyticsProperties& other) const {
  // Order counts: the same keys and values set in a different order compare unequal.
  return std::equal(begin(), end(), other.begin(), other.end());
}

}  // namespace engine
