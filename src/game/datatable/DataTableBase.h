#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Trackable.h"

namespace game {

// Common base of the table lookups: each one answers by key from one row list of the
// configuration table and registers itself as its class's Instance.
class DataTableBase : public engine::Trackable {
 public:
  virtual ~DataTableBase() = default;

  // The lookup's table name ("Buff", "DTAreaUnlock", ...).
  virtual std::string_view GetDataTableName() const = 0;
  // Asset names the table refers to: an empty list for every lookup except DTAreaInfo, which
  // answers none. Not used by the game at run time.
  virtual std::optional<std::vector<std::string>> GetRefResources() const {
    return std::vector<std::string>{};
  }

 protected:
  DataTableBase() = default;
  DataTableBase(const DataTableBase&) = delete;
  DataTableBase& operator=(const DataTableBase&) = delete;
};

}  // namespace game
