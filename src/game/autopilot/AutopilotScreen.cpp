/*
 * Handles the pop-up on top of the screen one read at a time: Read captures it, and OnScreen
 * either passes an upgrade form to OnUpgradeForm or tries the dismiss buttons. Buying spans two
 * reads, since a capture cannot show the effect of a press made after it: one read presses a gold
 * button and remembers the track, the next compares the track and counts the purchase or rules the
 * track out. That memory belongs to one form serial id and starts over when another id appears.
 */
#include "game/autopilot/AutopilotScreen.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// Matched exactly by IsUpgradeForm; a form not listed here goes through the dismiss buttons in
// OnScreen, with nothing bought.
constexpr std::array<std::string_view, 6> kUpgradeForms = {"VendingUpgrade",  "HelperUpgrades",
                                                           "HelperUpgrades2", "HelperUpgrades3",
                                                           "Lead_Upgrades",   "CoffeeUpgrade"};
// Buttons that dismiss a pop-up, in the order tried.
constexpr std::array<const char*, 3> kDismiss = {"Close", "NoThanks", "Continue"};

// The widgets of track t (0-based): "T1Point", "T1GoldLabel", "T1Max", "T1Gold", ...
struct TrackNames {
  std::string points, goldLabel, max, gold;
};

const TrackNames& NamesOf(int track) {
  // Built once on first use, so later reads look names up without building strings; track 0 gives
  // the prefix "T1".
  static const std::array<TrackNames, AutopilotScreen::kMaxTracks> names = [] {
    std::array<TrackNames, AutopilotScreen::kMaxTracks> out;
    for (int t = 0; t < AutopilotScreen::kMaxTracks; ++t) {
      const std::string prefix{'T', static_cast<char>('1' + t)};
      out[static_cast<size_t>(t)] = {prefix + "Point", prefix + "GoldLabel", prefix + "Max",
                                     prefix + "Gold"};
    }
    return out;
  }();
  return names[static_cast<size_t>(track)];
}

}  // namespace

int AutopilotScreen::ParseMoney(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // No number at the start of the text, so it is not a price.
  if (end == text.c_str()) return -1;
  const std::string suffix(end);
  const double scale = suffix.empty() ? 1.0 : suffix == "k" ? 1e3 : suffix == "m" ? 1e6 : 1e9;
  // The cast truncates, so a half is added first to keep a product just under a whole number from
  // losing one.
  return static_cast<int>(value * scale + 0.5);
}

bool AutopilotScreen::IsUpgradeForm(const std::string& formName) {
  for (std::string_view name : kUpgradeForms)
    if (name == formName) return true;
  return false;
}

bool AutopilotScreen::Press(const AutopilotScreenView& form, std::string_view name) {
  const AutopilotScreenView::Widget* w = form.Find(name);
  if (w == nullptr || !w->interactable) return false;
  engine::UIInput::Click(w->center);
  return true;
}

bool AutopilotScreen::ReadDue(float deltaTime) {
  if ((m_cooldown -= deltaTime) > 0.0f) return false;
  // Restarts the full interval instead of adding to the remainder, so a long frame is not followed
  // by a burst of reads.
  m_cooldown = kReadSeconds;
  return true;
}

AutopilotScreen::UpgradeVisit AutopilotScreen::Read(bool buy, int gold, int priceCap) {
  const engine::UIManager* ui = GameEntry::Services().ui;
  if (ui == nullptr) return {};
  m_view.Read(*ui);
  return OnScreen(m_view, buy, gold, priceCap);
}

AutopilotScreen::UpgradeVisit AutopilotScreen::OnScreen(const AutopilotScreenView& screen, bool buy,
                                                        int gold, int priceCap) {
  const bool upgrade = screen.HasForm() && IsUpgradeForm(screen.FormName());
  // Forgetting the serial makes the next upgrade form start fresh, so tracks that failed on an
  // earlier visit may be tried again.
  if (!upgrade) m_formSerial = -1;
  if (!screen.HasForm()) return {};
  if (upgrade) return OnUpgradeForm(screen, buy, gold, priceCap);
  for (const char* name : kDismiss)
    if (Press(screen, name)) break;
  return {};
}

AutopilotScreen::TrackView AutopilotScreen::ReadTrack(const AutopilotScreenView& form, int track) {
  const TrackNames& names = NamesOf(track);
  TrackView view;
  for (int i = 0; i < form.WidgetCount(); ++i) {
    // Level points share the prefix, so they are counted by name start; a partly filled one does
    // not count.
    const AutopilotScreenView::Widget& w = form.WidgetAt(i);
    if (w.name.starts_with(names.points) && w.hasFill && w.fill >= 1.0f) ++view.filled;
  }
  const AutopilotScreenView::Widget* price = form.Find(names.goldLabel);
  view.atMax = form.Find(names.max) != nullptr;
  view.present = view.atMax || form.Find(names.gold) != nullptr;
  if (price != nullptr && !view.atMax && price->hasText) view.priceText = price->text;
  return view;
}

AutopilotScreen::UpgradeVisit AutopilotScreen::OnUpgradeForm(const AutopilotScreenView& form,
                                                             bool buy, int gold, int priceCap) {
  const std::string& formName = form.FormName();
  const int serial = form.SerialId();
  if (serial != m_formSerial) {
    m_formSerial = serial;
    m_pressedTrack = -1;
    m_failedTracks = 0;
  }
  // Settles the press of the previous read before choosing again; any difference in the track
  // counts as a purchase.
  if (m_pressedTrack >= 0) {
    if (ReadTrack(form, m_pressedTrack) != m_before) {
      ++m_upgradesBought;
      ++m_byForm[formName];
    } else {
      // One bit per track: track 2 sets bit value 4.
      m_failedTracks |= 1u << m_pressedTrack;
    }
    m_pressedTrack = -1;
  }
  // The cheapest track not at its last level, and the cheapest the bot may buy now.
  int cheapest = -1;
  int chosen = -1;
  int chosenPrice = 0;
  for (int t = 0; t < kMaxTracks; ++t) {
    const TrackView view = ReadTrack(form, t);
    if (!view.present || view.atMax) continue;
    const int price = ParseMoney(view.priceText);
    if (price < 0) continue;
    // Taken before the gold, cap and failure checks, so the reported price also covers tracks that
    // cannot be bought now.
    if (cheapest < 0 || price < cheapest) cheapest = price;
    const bool pressable = (m_failedTracks & (1u << t)) == 0;
    // Widened before multiplying, since twice a price above about 1.07 billion overflows an int.
    // With 500 gold, a price of 160 passes (320) and 300 does not (600).
    if (pressable && price <= priceCap && static_cast<long long>(price) * kGoldFactor <= gold &&
        (chosen < 0 || price < chosenPrice)) {
      chosen = t;
      chosenPrice = price;
    }
  }
  if (buy && chosen >= 0 && Press(form, NamesOf(chosen).gold)) {
    m_pressedTrack = chosen;
    // The view was captured before the press, so this is still the old state, ready to compare on
    // the next read.
    m_before = ReadTrack(form, chosen);
    return {};
  }
  UpgradeVisit visit;
  visit.finished = true;
  visit.price = cheapest;
  Press(form, "Close");
  return visit;
}

}  // namespace game
