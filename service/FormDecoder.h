#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/FormFields.h"

namespace service {

// Decodes application/x-www-form-urlencoded text (request bodies and query strings):
// "a=1&b=x%20y" gives (a, 1), (b, x y). '+' stands for a space; a field without '=' has an
// empty value. The service parses these itself so that values holding '=' (Base64 padding)
// or '+' arrive exactly as the client encoded them.
class FormDecoder {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  // Appends the decoded pairs of `text` to `out`. Returns false and sets `error` on a malformed
  // percent escape.
  static bool Decode(std::string_view text, Pairs& out, std::string& error);
  static std::optional<std::string> PercentDecode(std::string_view text);

  // Merges pairs into one field map; a key that appears twice is an error, since the client's
  // fields come from a map and a repeated key could not have been signed.
  static bool ToFields(const Pairs& pairs, FormFields& out, std::string& error);
};

}  // namespace service
