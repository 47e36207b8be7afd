#include "game/autopilot/AutopilotScreen.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIScreenDump.h"

namespace game {
namespace {

constexpr std::array<std::string_view, 6> kUpgradeForms = {"VendingUpgrade",  "HelperUpgrades",
                                                           "HelperUpgrades2", "HelperUpgrades3",
                                                           "Lead_Upgrades",   "CoffeeUpgrade"};
// Buttons that dismiss a pop-up, in the order tried.
constexpr std::array<const char*, 3> kDismiss = {"Close", "NoThanks", "Continue"};

const nlohmann::json* FindWidget(const nlohmann::json& form, const std::string& name) {
  for (const auto& w : form["widgets"])
    if (w["name"] == name) return &w;
  return nullptr;
}

std::string TrackWidget(int track, const char* part) {
  return "T" + std::to_string(track + 1) + part;
}

}  // namespace

int AutopilotScreen::ParseMoney(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return -1;
  const std::string suffix(end);
  const double scale = suffix.empty() ? 1.0 : suffix == "k" ? 1e3 : suffix == "m" ? 1e6 : 1e9;
  return static_cast<int>(value * scale + 0.5);
}

bool AutopilotScreen::IsUpgradeForm(const std::string& formName) {
  for (std::string_view name : kUpgradeForms)
    if (name == formName) return true;
  return false;
}

bool AutopilotScreen::Press(const nlohmann::json& form, const std::string& name) {
  const nlohmann::json* w = FindWidget(form, name);
  if (w == nullptr || !w->value("interactable", false)) return false;
  const auto& r = (*w)["screenRect"];
  engine::UIInput::Click(
      {r[0].get<float>() + r[2].get<float>() / 2.0f, r[1].get<float>() + r[3].get<float>() / 2.0f});
  return true;
}

AutopilotScreen::UpgradeVisit AutopilotScreen::Update(float deltaTime, bool buy, int gold,
                                                      int priceCap) {
  if ((m_cooldown -= deltaTime) > 0.0f) return {};
  m_cooldown = kReadSeconds;
  const engine::UIManager* ui = GameEntry::Services().ui;
  if (ui == nullptr) return {};
  return OnScreen(UIScreenDump::Capture(*ui), buy, gold, priceCap);
}

AutopilotScreen::UpgradeVisit AutopilotScreen::OnScreen(const nlohmann::json& screen, bool buy,
                                                        int gold, int priceCap) {
  // The form on top: the last one listed that is not the HUD or a toast.
  const nlohmann::json* top = nullptr;
  for (const auto& form : screen["forms"])
    if (form["name"] != "UIMain" && form["name"] != "show_msg") top = &form;
  if (top == nullptr || !IsUpgradeForm((*top)["name"].get<std::string>())) m_formSerial = -1;
  if (top == nullptr) return {};
  if (IsUpgradeForm((*top)["name"].get<std::string>()))
    return OnUpgradeForm(*top, buy, gold, priceCap);
  for (const char* name : kDismiss)
    if (Press(*top, name)) break;
  return {};
}

AutopilotScreen::TrackView AutopilotScreen::ReadTrack(const nlohmann::json& form, int track) {
  TrackView view;
  const std::string points = TrackWidget(track, "Point");
  for (const auto& w : form["widgets"]) {
    const std::string name = w["name"].get<std::string>();
    if (name.rfind(points, 0) == 0 && w.contains("fill") && w["fill"].get<float>() >= 1.0f)
      ++view.filled;
  }
  const nlohmann::json* price = FindWidget(form, TrackWidget(track, "GoldLabel"));
  view.atMax = FindWidget(form, TrackWidget(track, "Max")) != nullptr;
  view.present = view.atMax || FindWidget(form, TrackWidget(track, "Gold")) != nullptr;
  if (price != nullptr && !view.atMax) view.priceText = price->value("text", "");
  return view;
}

AutopilotScreen::UpgradeVisit AutopilotScreen::OnUpgradeForm(const nlohmann::json& form, bool buy,
                                                             int gold, int priceCap) {
  const std::string formName = form["name"].get<std::string>();
  const int serial = form.value("serialId", 0);
  if (serial != m_formSerial) {
    m_formSerial = serial;
    m_pressedTrack = -1;
    m_failedTracks = 0;
  }
  if (m_pressedTrack >= 0) {
    if (ReadTrack(form, m_pressedTrack) != m_before) {
      ++m_upgradesBought;
      ++m_byForm[formName];
    } else {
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
    if (cheapest < 0 || price < cheapest) cheapest = price;
    const bool pressable = (m_failedTracks & (1u << t)) == 0;
    if (pressable && price <= priceCap && static_cast<long long>(price) * kGoldFactor <= gold &&
        (chosen < 0 || price < chosenPrice)) {
      chosen = t;
      chosenPrice = price;
    }
  }
  if (buy && chosen >= 0 && Press(form, TrackWidget(chosen, "Gold"))) {
    m_pressedTrack = chosen;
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
