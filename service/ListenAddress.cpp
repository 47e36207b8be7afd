/*
 * Splits a listen address at its last colon and checks both halves; Parse strips the brackets of
 * an IPv6 host, and UrlHost puts them back for use in a URL.
 */
#include "service/ListenAddress.h"

#include "service/RequestFields.h"

namespace service {

std::optional<ListenAddress> ListenAddress::Parse(std::string_view text, std::string& error) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    error = "listen address \"" + std::string(text) + "\" is not HOST:PORT";
    return std::nullopt;
  }
  std::string_view host = text.substr(0, colon);
  const std::string_view portText = text.substr(colon + 1);
  // "[::1]:8402" gives the host ::1, while "::1:8402" is refused because the colons left in its
  // host make the split ambiguous.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  else if (host.find(':') != std::string_view::npos) {
    error = "listen address \"" + std::string(text) + "\": write an IPv6 host in brackets";
    return std::nullopt;
  }
  if (host.empty()) {
    error = "listen address \"" + std::string(text) + "\" has no host";
    return std::nullopt;
  }
  const auto port = RequestFields::ParseInt(portText);
  // The range is checked before the cast to int, so no value is cut off. Port 0 is accepted.
  if (!port || *port < 0 || *port > 65535) {
    error = "listen address \"" + std::string(text) + "\" has no port in 0..65535";
    return std::nullopt;
  }
  return ListenAddress{std::string(host), static_cast<int>(*port)};
}

std::string ListenAddress::UrlHost() const {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace service
