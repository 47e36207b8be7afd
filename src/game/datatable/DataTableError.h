#pragma once

#include <stdexcept>
#include <string>

namespace game {

// A lookup asked for a key the table lacks, or a table that breaks a key rule while a lookup
// is built. Start-up checks the whole table first (TableCheck), so a shipped table that passes
// never raises it at run time.
class DataTableError : public std::runtime_error {
 public:
  explicit DataTableError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace game
