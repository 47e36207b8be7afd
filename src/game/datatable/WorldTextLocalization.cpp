/*
 * Swaps a scene text for its translation when the component starts, and registers the two text
 * components for scene loading. Start collects the table and the label; Localize holds the rule
 * and sees the label only as a text and a setter, so it can run without a scene object.
 */
#include "game/datatable/WorldTextLocalization.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DataTableComponent.h"
#include "game/procedure/GameEntry.h"

namespace game {

void WorldTextLocalization::Start() {
  const DataTableComponent* tables = GameEntry::DataTable();
  const DTLocalization* localization = tables ? tables->DTLocalization() : nullptr;
  engine::Text* label = GetComponent<engine::Text>();
  // Returning before Localize leaves `m_started` false, so a later Localize call can still do the
  // work.
  if (!localization) {
    engine::Log::Warning("WorldTextLocalization on {}: the texts are not loaded",
                         gameObject()->name());
    return;
  }
  const std::string authored = label ? label->text() : std::string();
  // The setter uses `label` unchecked: without a label the text passed is null, and Localize
  // returns before calling it.
  Localize(*localization, label ? &authored : nullptr,
           [label](const std::string& text) { label->SetText(text); });
}

void WorldTextLocalization::Localize(const DTLocalization& localization,
                                     const std::string* authoredText, const TextSetter& setText) {
  // A second run would look up the translated text as a key. The flag is set before the null
  // check, so a call without a label also uses up the one run.
  if (m_started) return;
  m_started = true;
  if (!authoredText || !setText) return;
  setText(localization.GetString(moduleType, *authoredText));
}

void RegisterLocalizationComponents(engine::ComponentRegistry& registry) {
  if (registry.Find("WorldTextLocalization") == nullptr) {
    registry.Register<WorldTextLocalization>(
        "WorldTextLocalization", [](WorldTextLocalization& c, engine::FieldReader& r) {
          std::string module;
          if (r.Has("moduleType") && r.Read("moduleType", module) &&
              !ConfigPB::LocalizationModuleType_Parse(module, &c.moduleType))
            r.Fail("moduleType", "names no localization module: " + module);
        });
  }
  if (registry.Find("TextNotLocalizationMark") == nullptr) {
    registry.Register<TextNotLocalizationMark>(
        "TextNotLocalizationMark", [](TextNotLocalizationMark&, engine::FieldReader&) {});
  }
}

}  // namespace game
