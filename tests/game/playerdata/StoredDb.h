#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace playerdatatest {

// An independent connection to device.db that sees only what was committed to the file, for
// tests that check what really reached the device behind the back of the stores.
class StoredDb {
 public:
  explicit StoredDb(const std::filesystem::path& dataDir);
  ~StoredDb();
  StoredDb(const StoredDb&) = delete;
  StoredDb& operator=(const StoredDb&) = delete;

  // The committed value of a key of the engine key-value store.
  std::optional<std::string> KvString(const std::string& key);
  // The committed value of an int key of the key-value store.
  std::optional<int64_t> KvInt(const std::string& key);
  // Keys of the key-value store that start with `prefix`, sorted.
  std::vector<std::string> KvKeysWithPrefix(const std::string& prefix);
  // Changes whenever another connection commits to the file.
  int64_t DataVersion();

 private:
  sqlite3* m_db = nullptr;
};

}  // namespace playerdatatest
