#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The autopilot's eyes and finger on the UI: it reads the screen (UIScreenDump) a few times a
// second and presses at most one button per read, through the pointer routing, as a player:
//   "VendingUpgrade": the gold button while it can be pressed (an upgrade is counted when the
//     panel then shows one more filled level point), else the close button;
//   any other pop-up: its close / "no thanks" / "continue" button (the bot declines offers);
//   the HUD and toasts are left alone.
class AutopilotScreen {
 public:
  static constexpr float kReadSeconds = 0.3f;

  // What the latest finished upgrade form showed: the next level's price, -1 at the last level.
  struct UpgradeVisit {
    bool finished = false;
    int price = 0;
  };

  // One frame. On an upgrade form the bot buys only when `buy` (it came to upgrade), else it
  // closes it. `visit.finished` is set on the frame an upgrade form was closed.
  UpgradeVisit Update(float deltaTime, bool buy);
  int64_t UpgradesBought() const { return m_upgradesBought; }

  // "160" -> 160, "1.5k" -> 1500, "2.0m" -> 2000000 (the short money format); -1 when not money.
  static int ParseMoney(const std::string& text);

 private:
  UpgradeVisit OnUpgradeForm(const nlohmann::json& form, bool buy);
  static bool Press(const nlohmann::json& form, const std::string& name);

  float m_cooldown = 0.0f;
  bool m_buying = false;
  int m_filledBefore = 0;
  int64_t m_upgradesBought = 0;
};

}  // namespace game
