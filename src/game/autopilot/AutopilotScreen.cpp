#include "game/autopilot/AutopilotScreen.h"

#include <array>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIScreenDump.h"

namespace game {
namespace {

constexpr const char* kUpgradeForm = "VendingUpgrade";
// Buttons that dismiss a pop-up, in the order tried.
constexpr std::array<const char*, 3> kDismiss = {"Close", "NoThanks", "Continue"};

const nlohmann::json* FindWidget(const nlohmann::json& form, const std::string& name) {
  for (const auto& w : form["widgets"])
    if (w["name"] == name) return &w;
  return nullptr;
}

// Filled level points of the panel's first track.
int FilledPoints(const nlohmann::json& form) {
  int filled = 0;
  for (const auto& w : form["widgets"]) {
    const std::string name = w["name"].get<std::string>();
    if (name.rfind("T1Point", 0) == 0 && w.contains("fill") && w["fill"].get<float>() >= 1.0f)
      ++filled;
  }
  return filled;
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

bool AutopilotScreen::Press(const nlohmann::json& form, const std::string& name) {
  const nlohmann::json* w = FindWidget(form, name);
  if (w == nullptr || !w->value("interactable", false)) return false;
  const auto& r = (*w)["screenRect"];
  engine::UIInput::Click(
      {r[0].get<float>() + r[2].get<float>() / 2.0f, r[1].get<float>() + r[3].get<float>() / 2.0f});
  return true;
}

AutopilotScreen::UpgradeVisit AutopilotScreen::Update(float deltaTime, bool buy) {
  if ((m_cooldown -= deltaTime) > 0.0f) return {};
  m_cooldown = kReadSeconds;
  const engine::UIManager* ui = GameEntry::Services().ui;
  if (ui == nullptr) return {};
  const nlohmann::json screen = UIScreenDump::Capture(*ui);
  // The form on top: the last one listed that is not the HUD or a toast.
  const nlohmann::json* top = nullptr;
  for (const auto& form : screen["forms"])
    if (form["name"] != "UIMain" && form["name"] != "show_msg") top = &form;
  if (top == nullptr) return {};
  if ((*top)["name"] == kUpgradeForm) return OnUpgradeForm(*top, buy);
  for (const char* name : kDismiss)
    if (Press(*top, name)) break;
  return {};
}

AutopilotScreen::UpgradeVisit AutopilotScreen::OnUpgradeForm(const nlohmann::json& form, bool buy) {
  const int filled = FilledPoints(form);
  if (m_buying && filled > m_filledBefore) ++m_upgradesBought;
  m_buying = false;
  const nlohmann::json* max = FindWidget(form, "T1Max");
  const nlohmann::json* price = FindWidget(form, "T1GoldLabel");
  if (buy && max == nullptr && Press(form, "T1Gold")) {
    m_buying = true;
    m_filledBefore = filled;
    return {};
  }
  UpgradeVisit visit;
  visit.finished = true;
  visit.price = max != nullptr ? -1 : ParseMoney(price ? price->value("text", "") : "");
  Press(form, "Close");
  return visit;
}

}  // namespace game
