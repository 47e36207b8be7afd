#pragma once

#include <functional>
#include <string>

#include "PbDataTable.pb.h"
#include "engine/scene/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

class DTLocalization;

// A component on a scene text: when it starts, the object's text as authored is looked up as
// a key in `moduleType` and replaced by the localized text, once. The text is not trimmed and
// is not updated on a later language change. An object without a text label is left alone.
class WorldTextLocalization : public engine::Component {
 public:
  using TextSetter = std::function<void(const std::string& text)>;

  ConfigPB::LocalizationModuleType moduleType = ConfigPB::Global;

  WorldTextLocalization() = default;
  explicit WorldTextLocalization(ConfigPB::LocalizationModuleType module) : moduleType(module) {}

  // Finds the object's Text and localizes it with the current table.
  void Start() override;

  // The rule itself: `authoredText` null means no label. Runs once; later calls do nothing.
  void Localize(const DTLocalization& localization, const std::string* authoredText,
                const TextSetter& setText);
  bool Started() const { return m_started; }

 private:
  bool m_started = false;
};

// Tags a scene text whose text is not a localization key and is shown as authored. It has no
// fields or operations; no game code reads it.
class TextNotLocalizationMark : public engine::Component {};

// Registers both components ("WorldTextLocalization" with its `moduleType` by name, and
// "TextNotLocalizationMark") for scene and prefab files.
void RegisterLocalizationComponents(engine::ComponentRegistry& registry);

}  // namespace game
