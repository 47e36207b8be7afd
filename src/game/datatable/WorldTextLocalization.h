#pragma once

#include <functional>
#include <string>

#include "PbDataTable.pb.h"

namespace game {

class DTLocalization;

// Localizes one scene text once, when it starts: the text as authored is the key, looked up
// in `moduleType`. The text is not trimmed and is not updated on a later language change.
// The widget side (finding the label on the object: rich UI label, rich 3D label, plain UI
// label, in that order) hands in the label's text and a setter.
class WorldTextLocalization {
 public:
  using TextSetter = std::function<void(const std::string& text)>;

  ConfigPB::LocalizationModuleType moduleType = ConfigPB::Global;

  WorldTextLocalization() = default;
  explicit WorldTextLocalization(ConfigPB::LocalizationModuleType module) : moduleType(module) {}

  // `authoredText` null: the object has no text label, nothing happens. Runs once; later calls
  // do nothing.
  void Start(const DTLocalization& localization, const std::string* authoredText,
             const TextSetter& setText);
  bool Started() const { return m_started; }

 private:
  bool m_started = false;
};

}  // namespace game
