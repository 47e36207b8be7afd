/*
 * Settles the data and content directories and maps asset paths below the content root. The
 * content root is searched for on first use and then kept, so a later change of STACKWORKS_CONTENT
 * counts only after Reset. The data directory, unless set, is worked out from the environment on
 * each call.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <optional>

namespace engine {
namespace {
std::optional<std::filesystem::path> g_dataDir;
std::optional<std::filesystem::path> g_contentRoot;

std::filesystem::path FindContentRoot() {
  if (const char* env = std::getenv("STACKWORKS_CONTENT"); env && *env) return env;
  const std::filesystem::path exe = Paths::ExecutableDir();
  // Executables live in the build tree (build/, build/src/apps, build/tests/...): look upward
  // for the content folder the build writes.
  std::error_code ec;
  for (std::filesystem::path dir = exe; !dir.empty(); dir = dir.parent_path()) {
    // With the error_code overload a folder that cannot be examined counts as absent instead of
    // throwing.
    if (std::filesystem::is_directory(dir / "content" / "config", ec)) return dir / "content";
    // The parent of "/" is "/" itself, so the empty test alone would never end the loop.
    if (dir == dir.parent_path()) break;
  }
  return exe.empty() ? std::filesystem::path("content") : exe / "content";
}
}  // namespace

std::filesystem::path Paths::DataDir() {
  if (g_dataDir) return *g_dataDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "stackworks";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "stackworks";
  return std::filesystem::current_path() / "stackworks-data";
}

void Paths::SetDataDir(const std::filesystem::path& dir) { g_dataDir = dir; }

std::filesystem::path Paths::ContentRoot() {
  if (!g_contentRoot) g_contentRoot = FindContentRoot();
  return *g_contentRoot;
}

void Paths::SetContentRoot(const std::filesystem::path& dir) { g_contentRoot = dir; }

std::filesystem::path Paths::ResolveAsset(std::string_view assetPath) {
  std::string_view rel = assetPath;
  constexpr std::string_view kPrefix = "Assets/";
  if (rel.substr(0, kPrefix.size()) == kPrefix) rel.remove_prefix(kPrefix.size());
  // Normalising first leaves ".." only where the path really climbs out: "a/../b" becomes "b" and
  // passes, "a/../../b" becomes "../b" and is refused.
  std::filesystem::path p = std::filesystem::path(rel).lexically_normal();
  // Joining an absolute path with operator/ would discard the content root, so "Assets//x", which
  // leaves "/x", is refused.
  if (p.empty() || p.is_absolute()) return {};
  for (const auto& part : p)
    if (part == "..") return {};
  return ContentRoot() / p;
}

std::filesystem::path Paths::ExecutableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

void Paths::Reset() {
  g_dataDir.reset();
  g_contentRoot.reset();
}

}  // namespace engine
