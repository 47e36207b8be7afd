#pragma once

#include <string>
#include <string_view>

namespace game {

// The URLs the backend client sends to: absolute http or https URLs with a host name (or an
// address) and an optional port. A request URL that fails this check is refused before
// anything is sent.
class ServiceUrl {
 public:
  struct Parts {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // as written, brackets of an IPv6 address included
    int port = 0;        // 0: the scheme's default
    std::string rest;    // path, query and fragment, from the first "/", "?" or "#"
  };

  // Splits `url`; false with `error` saying what is wrong when it is not such a URL.
  static bool Parse(std::string_view url, Parts& parts, std::string& error);
  static bool IsValid(std::string_view url, std::string& error);
  // A base URL: valid, with a path that ends in "/" and no query or fragment, so that request
  // names can be appended to it.
  static bool IsValidBase(std::string_view url, std::string& error);
  // `url` with its port replaced (or added). `url` must be valid.
  static std::string WithPort(std::string_view url, int port);
  // Whether a request name is a whole URL rather than a path under the base URL.
  static bool IsWholeUrl(std::string_view apiName) { return apiName.substr(0, 4) == "http"; }
};

}  // namespace game
