/*
 * Builds one printable message from a load fault, with placeholder text when the file or the
 * reason is empty.
 */
#include "engine/scene/LoadError.h"

namespace engine {

std::string LoadError::ToString() const {
  std::string text = file.empty() ? std::string("<unnamed>") : file;
  if (!objectPath.empty()) text += ": object '" + objectPath + "'";
  if (!field.empty()) text += ": field '" + field + "'";
  text += ": ";
  text += reason.empty() ? std::string("unknown error") : reason;
  return text;
}

}  // namespace engine
