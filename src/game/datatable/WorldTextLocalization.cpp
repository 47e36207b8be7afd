#include "game/datatable/WorldTextLocalization.h"

#include "game/datatable/DTLocalization.h"

namespace game {

void WorldTextLocalization::Start(const DTLocalization& localization,
                                  const std::string* authoredText, const TextSetter& setText) {
  if (m_started) return;
  m_started = true;
  if (!authoredText || !setText) return;
  setText(localization.GetString(moduleType, *authoredText));
}

}  // namespace game
