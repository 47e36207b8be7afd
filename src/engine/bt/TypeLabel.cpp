/*
 * Turns a type_info into a class name by demangling it and cutting after the last "::" outside
 * template arguments.
 */
#include "engine/bt/TypeLabel.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine::bt {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop the namespaces of the outermost name, keeping template arguments whole.
  size_t cut = 0;
  int depth = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    // Later matches overwrite earlier ones: "engine::A<ns::B>" gives cut = 8 and "A<ns::B>", the
    // inner "::" being at depth 1.
    if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace engine::bt
