#pragma once

#include <array>
#include <string_view>

namespace game {

// The names of the UI forms, each equal to its identifier. Forms are opened by these names
// (exact, case-sensitive) from the game code, the tutorial graphs and the scripted UI.
struct UIFormNameConst {
  static constexpr std::string_view UITestLua = "UITestLua";
  static constexpr std::string_view UIMain = "UIMain";
  static constexpr std::string_view UISettings = "UISettings";
  static constexpr std::string_view UIMap = "UIMap";
  static constexpr std::string_view HelperUpgrades = "HelperUpgrades";
  static constexpr std::string_view HelperUpgrades2 = "HelperUpgrades2";
  static constexpr std::string_view HelperUpgrades3 = "HelperUpgrades3";
  static constexpr std::string_view Lead_Upgrades = "Lead_Upgrades";
  static constexpr std::string_view CoffeeUpgrade = "CoffeeUpgrade";
  static constexpr std::string_view VendingUpgrade = "VendingUpgrade";
  static constexpr std::string_view event_hire = "event_hire";
  static constexpr std::string_view event_lock_play = "event_lock_play";
  static constexpr std::string_view guide_ok = "guide_ok";
  static constexpr std::string_view ask_buy_noads = "ask_buy_noads";
  static constexpr std::string_view splash = "splash";
  static constexpr std::string_view show_msg = "show_msg";

  static constexpr std::array<std::string_view, 16> All = {
      UITestLua,      UIMain,          UISettings,      UIMap,
      HelperUpgrades, HelperUpgrades2, HelperUpgrades3, Lead_Upgrades,
      CoffeeUpgrade,  VendingUpgrade,  event_hire,      event_lock_play,
      guide_ok,       ask_buy_noads,   splash,          show_msg};
};

}  // namespace game
