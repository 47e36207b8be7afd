#pragma once

#include <cstddef>

namespace engine {
class UIManager;
}

namespace game {

class UIFormCfgAsset;

// Builds the forms of the form table ahead of their first open, one per frame from the start
// of the game, so that a form opening mid-game (the no-ads offer after an interstitial, the
// upgrade panels, the event pop-ups) neither parses nor builds its layout on that frame: each
// gets one closed instance in the form manager's cache (UIManager::PreloadUIForm), which its
// first open takes back and initialises. A form that is open or opening when its turn comes
// already has its instance and is skipped; the launch splash is always left to its open. The form
// manager's instance capacity is raised by the number of forms, so the preloaded instances do not
// push out the ones closed in play. A scripted form's script is held loaded by the script host
// from then on (LuaComponent::KeepLoaded), so the first open does not read it from disk either.
class UIFormPreloader {
 public:
  // Preloads the next form; false once every form has had its turn (or there is no table).
  bool Step(engine::UIManager& ui, const UIFormCfgAsset* forms);
  bool Done() const { return m_done; }

 private:
  size_t m_next = 0;
  bool m_capacityRaised = false;
  bool m_done = false;
};

}  // namespace game
