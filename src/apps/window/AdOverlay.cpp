/*
 * Draws a banner strip or a full-screen ad from what the host reports. Draw keeps no state between
 * calls: the host holds the ad, its countdown and the banner flag, and is told through CloseAd
 * when the viewer closes the ad. It must run inside an ImGui frame, since it uses the frame's draw
 * list and opens a window.
 */
#include "apps/window/AdOverlay.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "engine/host/DesktopHost.h"

namespace apps {

// The size follows the shorter side but stays at least 32. For 1080 x 1920 it is 86.4, which puts
// x at 959.04 and y at 34.56.
void AdOverlay::CloseButtonRect(float width, float height, float& x, float& y, float& size) {
  size = std::max(32.0f, 0.08f * std::min(width, height));
  x = width - size * 1.4f;
  y = size * 0.4f;
}

bool AdOverlay::Draw(engine::DesktopHost& host, float width, float height) {
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  if (host.IsBannerShown() && !host.CurrentAd()) {
    const float strip = std::max(24.0f, height * 0.05f);
    list.AddRectFilled(ImVec2(0, height - strip), ImVec2(width, height), IM_COL32(40, 40, 48, 235));
    const char* text = "Ad banner";
    const ImVec2 size = ImGui::CalcTextSize(text);
    list.AddText(ImVec2(0.5f * (width - size.x), height - 0.5f * (strip + size.y)),
                 IM_COL32(235, 235, 235, 255), text);
  }
  const auto ad = host.CurrentAd();
  if (!ad) return false;
  // A window that covers the screen takes the mouse, so nothing under the ad gets a click.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowBgAlpha(0.92f);
  ImGui::Begin("##ad", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  const std::string title = ad->rewarded ? "Rewarded video" : "Advertisement";
  ImGui::SetWindowFontScale(1.6f);
  const ImVec2 titleSize = ImGui::CalcTextSize(title.c_str());
  ImGui::SetCursorPos(ImVec2(0.5f * (width - titleSize.x), 0.4f * height));
  ImGui::TextUnformatted(title.c_str());
  float x = 0, y = 0, size = 0;
  CloseButtonRect(width, height, x, y, size);
  ImGui::SetCursorPos(ImVec2(x, y));
  // Rounding up keeps the label at 1 until the countdown is over (0.2 s left shows "1"). The
  // countdown button's result is ignored, so pressing it closes nothing.
  if (ad->secondsLeft > 0.0) {
    const std::string left = std::to_string(static_cast<int>(std::ceil(ad->secondsLeft)));
    ImGui::Button(left.c_str(), ImVec2(size, size));
  } else if (ImGui::Button("X", ImVec2(size, size))) {
    host.CloseAd();
  }
  ImGui::SetWindowFontScale(1.0f);
  ImGui::End();
  return true;
}

}  // namespace apps
