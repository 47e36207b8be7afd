#pragma once

#include <string>
#include <string_view>

namespace service {

// `text` made safe for one line of the service log: control characters (C0, including newline,
// carriage return, NUL and ESC, and DEL) become escapes such as \n, \r, \t or \x1b, and a
// backslash is doubled, so a logged value can neither forge a log line nor drive a terminal,
// and every escape reads back unambiguously. Other bytes pass unchanged.
std::string LogText(std::string_view text);

}  // namespace service
