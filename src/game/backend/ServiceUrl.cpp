/*
 * Checks and splits http and https URLs by hand, for the request code that refuses a bad URL
 * before sending. Split does the work on views into the caller's text: scheme, forbidden
 * characters, authority, port, then host. Parse copies the parts out, the two validity checks only
 * use them, and WithPort puts them together again. The views last no longer than the text passed
 * in.
 */
#include "game/backend/ServiceUrl.h"

#include <cctype>
#include <charconv>

namespace game {
namespace {

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
         c == '~' || c == '%';
}

bool IsIpv6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only `text` is lowered, so `lower` must be given in lower case already.
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ParseHost(std::string_view host, std::string& error) {
  if (host.empty()) {
    error = "the URL has no host";
    return false;
  }
  if (host.front() == '[') {
    // "[]" is refused as well: the shortest accepted form has one character between the brackets.
    // Only the characters are checked, not whether they form a real address.
    if (host.size() < 3 || host.back() != ']') {
      error = "the IPv6 address is not closed with \"]\"";
      return false;
    }
    for (char c : host.substr(1, host.size() - 2)) {
      if (!IsIpv6Char(c)) {
        error = "the IPv6 address holds a character that does not belong there";
        return false;
      }
    }
    return true;
  }
  for (char c : host) {
    if (!IsHostChar(c)) {
      error = std::string("the host holds the character '") + c + "', which no host name has";
      return false;
    }
  }
  return true;
}

bool ParsePort(std::string_view text, int& port, std::string& error) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, port);
  // from_chars stops at the first character it cannot use, so "80a" is caught by ptr != end. "-1"
  // parses but is below 1, and a number too large for int is caught by ec.
  if (text.empty() || ec != std::errc() || ptr != end || port < 1 || port > 65535) {
    error = "the port \"" + std::string(text) + "\" is not a number from 1 to 65535";
    return false;
  }
  return true;
}

// The URL's parts as views into it: validating needs no copy, so a check allocates nothing
// unless it fails (the error text).
struct SplitUrl {
  std::string_view scheme;
  std::string_view host;
  int port = 0;
  std::string_view rest;
};

bool Split(std::string_view url, SplitUrl& parts, std::string& error) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) {
    error = "the URL does not begin with http:// or https://";
    return false;
  }
  parts.scheme = url.substr(0, schemeEnd);
  if (!EqualsLower(parts.scheme, "http") && !EqualsLower(parts.scheme, "https")) {
    error = "the URL's scheme \"" + std::string(parts.scheme) + "\" is neither http nor https";
    return false;
  }
  // Covers the whole URL, path and query included, so a line break cannot get into a request
  // through any part of it. Bytes from 0x80 up pass here, but the host check may still refuse
  // them.
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
      error = "the URL holds a space or a control character";
      return false;
    }
  }
  const std::string_view afterScheme = url.substr(schemeEnd + 3);
  const size_t authorityEnd = afterScheme.find_first_of("/?#");
  const std::string_view authority = afterScheme.substr(0, authorityEnd);
  parts.rest = authorityEnd == std::string_view::npos ? std::string_view()
                                                      : afterScheme.substr(authorityEnd);
  // Looks at the authority only, so an '@' in the path or query is accepted.
  if (authority.find('@') != std::string_view::npos) {
    error = "the URL carries user information before the host";
    return false;
  }
  // The port follows the last ':' that is not inside an IPv6 address's brackets.
  const size_t bracketEnd = authority.rfind(']');
  size_t colon = authority.rfind(':');
  // In "[::1]" the last ':' is at 2 and the ']' at 4, so there is no port. In "[::1]:8080" the ':'
  // is at 5, after the bracket, and 8080 is the port.
  if (colon != std::string_view::npos && bracketEnd != std::string_view::npos && colon < bracketEnd)
    colon = std::string_view::npos;
  const std::string_view host = authority.substr(0, colon);
  parts.port = 0;
  // A ':' with nothing after it is an error, not a missing port; 0 is kept for a URL without ':'.
  if (colon != std::string_view::npos && !ParsePort(authority.substr(colon + 1), parts.port, error))
    return false;
  if (!ParseHost(host, error)) return false;
  parts.host = host;
  return true;
}

}  // namespace

bool ServiceUrl::Parse(std::string_view url, Parts& parts, std::string& error) {
  SplitUrl split;
  if (!Split(url, split, error)) return false;
  parts.scheme = Lower(split.scheme);
  parts.host = std::string(split.host);
  parts.port = split.port;
  parts.rest = std::string(split.rest);
  return true;
}

bool ServiceUrl::IsValid(std::string_view url, std::string& error) {
  SplitUrl parts;
  return Split(url, parts, error);
}

bool ServiceUrl::IsValidBase(std::string_view url, std::string& error) {
  SplitUrl parts;
  if (!Split(url, parts, error)) return false;
  // The query test is needed beside the last-character test: "/a/?x=/" also ends in "/", but a
  // name appended to it would join the query.
  if (parts.rest.empty() || parts.rest.front() != '/' || parts.rest.back() != '/' ||
      parts.rest.find_first_of("?#") != std::string_view::npos) {
    error = "a base URL needs a path that ends in \"/\" (such as \"/plimo/\") and no query";
    return false;
  }
  return true;
}

std::string ServiceUrl::WithPort(std::string_view url, int port) {
  Parts parts;
  std::string error;
  // A URL that does not parse comes back unchanged, and the error text is dropped.
  if (!Parse(url, parts, error)) return std::string(url);
  return parts.scheme + "://" + parts.host + ":" + std::to_string(port) + parts.rest;
}

}  // namespace game
