/*
 * Makes a uniquely named directory from tag, process id and a random number, and deletes it on
 * destruction.
 */
#include "support/TempDir.h"

#include <random>
#include <stdexcept>

#include <unistd.h>

namespace testsupport {

TempDir::TempDir(const std::string& tag) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    // Returns false for a directory that already exists, so another's is not adopted; the next
    // attempt draws a new number.
    if (std::filesystem::create_directory(candidate, ec)) {
      m_path = candidate;
      return;
    }
  }
  throw std::runtime_error("could not create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

}  // namespace testsupport
