#pragma once

namespace game {

// Tags a scene text whose text is not a localization key and is shown as authored. It has no
// fields or operations; the form tools skip texts that carry it.
class TextNotLocalizationMark {};

}  // namespace game
