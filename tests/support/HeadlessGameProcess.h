#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/DevicePerformance.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/framework/Localization.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"

// What the tests that run the whole game in their own process share. Header-only: the game's
// libraries and the build folder's path come with each test executable.
namespace testsupport {

// The content the build prepared (tables compiled, navigation baked).
inline std::filesystem::path BuildContentRoot() {
  return std::filesystem::path(STACKWORKS_BINARY_DIR) / "content";
}

// A loopback port nothing listens on: the game's service requests fail at once, the same way
// in every run (a service left running on the default port must not change a run).
inline int ClosedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  int port = 9;  // discard, should the socket calls fail
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

// The client configuration of `file` with both service addresses set to `url` (whatever the
// process environment says).
inline game::ClientConfig LoadClientConfigServedAt(const std::filesystem::path& file,
                                                   const std::string& url) {
  return game::ClientConfig::Load(file, [url](const char* name) -> std::optional<std::string> {
    const std::string variable = name;
    if (variable == game::ClientConfig::kServiceUrlEnv ||
        variable == game::ClientConfig::kServiceUrl2Env)
      return url;
    return std::nullopt;
  });
}

// The build's client configuration pointed at a loopback port nothing listens on, so every
// service request fails at once.
inline game::ClientConfig OfflineClientConfig() {
  return LoadClientConfigServedAt(
      BuildContentRoot() / "config" / "client.json",
      "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/plimo/");
}

// Process-wide state an earlier game in the same process may have left behind.
inline void ResetGameProcessState() {
  engine::Localization::Reset();
  engine::Screen::Reset();
  engine::DevicePerformance::SetOverride(std::nullopt);
  engine::Log::SetEngineLogEnabled(true);
  game::Globe::Reset();
}

}  // namespace testsupport
