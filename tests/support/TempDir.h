#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh directory under the system temp folder, removed with everything in it when the
// object goes out of scope.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "stackworks-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

}  // namespace testsupport
