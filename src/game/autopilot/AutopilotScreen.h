#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "game/autopilot/AutopilotScreenView.h"

namespace game {

// The autopilot's eyes and finger on the UI: it reads the pop-up on top of the screen
// (AutopilotScreenView) a few times a second and presses at most one button per read, through
// the pointer routing, as a player:
//   an upgrade form (the vending machine's, the HR offices', the manager's, the coffee
//     upgrade's: tracks "T1".."T3", each with a gold button showing the next level's price, or
//     MAX): when it came to upgrade, the cheapest track's gold button while that button can be
//     pressed, the price is within the cap and the gold is at least kGoldFactor times it (an
//     upgrade is counted when the track then shows another level or price), then the close button;
//   any other pop-up: its close / "no thanks" / "continue" button (the bot declines offers);
//   the HUD and toasts are left alone.
class AutopilotScreen {
 public:
  static constexpr float kReadSeconds = 0.3f;
  // Gold kept after a purchase: an upgrade is bought while the gold is this many times its
  // price, so that unlocks still get paid.
  static constexpr int kGoldFactor = 2;
  static constexpr int kMaxTracks = 3;

  // What the latest finished upgrade form showed: the cheapest next level's price over its
  // tracks, -1 when every track is at its last level.
  struct UpgradeVisit {
    bool finished = false;
    int price = 0;
  };

  // One frame: whether the screen is read on it (every kReadSeconds).
  bool ReadDue(float deltaTime);
  // Reads the screen and presses. On an upgrade form the bot buys only when `buy` (it came to
  // upgrade), else it closes it; `gold` is the gold the player has, `priceCap` the most one
  // upgrade may cost. `visit.finished` is set on the frame an upgrade form was closed.
  UpgradeVisit Read(bool buy, int gold, int priceCap);
  // The same on a screen already read; presses go to the pointer routing.
  UpgradeVisit OnScreen(const AutopilotScreenView& screen, bool buy, int gold, int priceCap);

  int64_t UpgradesBought() const { return m_upgradesBought; }
  // Upgrades bought by form name ("VendingUpgrade", "HelperUpgrades", ...).
  const std::map<std::string, int64_t>& UpgradesByForm() const { return m_byForm; }

  // "160" -> 160, "1.5k" -> 1500, "2.0m" -> 2000000 (the short money format); -1 when not money.
  static int ParseMoney(const std::string& text);
  static bool IsUpgradeForm(const std::string& formName);

 private:
  // What a track shows: filled level points, the price text, whether MAX shows.
  struct TrackView {
    bool present = false;
    int filled = 0;
    std::string priceText;
    bool atMax = false;
    bool operator==(const TrackView&) const = default;
  };

  UpgradeVisit OnUpgradeForm(const AutopilotScreenView& form, bool buy, int gold, int priceCap);
  static TrackView ReadTrack(const AutopilotScreenView& form, int track);
  static bool Press(const AutopilotScreenView& form, std::string_view name);

  float m_cooldown = 0.0f;
  // The form being dealt with (serial id) and the track pressed last (-1: none).
  int m_formSerial = -1;
  int m_pressedTrack = -1;
  TrackView m_before;
  // Tracks pressed on this form that showed no change: not pressed again.
  unsigned m_failedTracks = 0;
  int64_t m_upgradesBought = 0;
  std::map<std::string, int64_t> m_byForm;
  // Kept from read to read.
  AutopilotScreenView m_view;
};

}  // namespace game
