#pragma once

#include <string>

namespace game {

// One entry of the UI form table: how the form of that name opens.
struct UIFormCfg {
  std::string AssetName;  // the form's name; forms are opened by it (exact match)
  std::string AssetPath;  // the form's asset, its identity in the UI form manager
  std::string UIGroupName;
  bool AllowMultiInstance = false;  // may open again while open or loading
  bool PauseCoveredUIForm = false;  // opening it pauses the forms it covers
  bool AutoLogPageName = false;     // carried along; nothing in the game reads it
};

}  // namespace game
