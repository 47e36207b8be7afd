#pragma once

#include <map>
#include <string>

namespace service {

// The fields of one request. std::string compares through char_traits<char>, which orders as
// unsigned bytes, so iterating the map walks the keys in ascending byte-wise order: the order
// the request signature is computed in.
using FormFields = std::map<std::string, std::string>;

}  // namespace service
