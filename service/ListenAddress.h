#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace service {

// "HOST:PORT" of the --listen option; an IPv6 host is written in brackets ("[::1]:8402").
struct ListenAddress {
  std::string host;
  int port = 0;

  // Nothing (with `error` set) for a missing host, a port outside 0..65535 or a malformed text.
  static std::optional<ListenAddress> Parse(std::string_view text, std::string& error);
  // The URL host part: IPv6 in brackets.
  std::string UrlHost() const;
};

}  // namespace service
