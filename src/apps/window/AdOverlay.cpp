#include "apps/window/AdOverlay.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "engine/host/DesktopHost.h"

namespace apps {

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
  list.AddRectFilled(ImVec2(0, 0), ImVec2(width, height), IM_COL32(24, 26, 34, 240));
  ImFont* font = ImGui::GetFont();
  const float big = ImGui::GetFontSize() * 2.0f;
  const char* title = ad->rewarded ? "Rewarded video" : "Advertisement";
  const ImVec2 titleSize = font->CalcTextSizeA(big, FLT_MAX, 0.0f, title);
  list.AddText(font, big, ImVec2(0.5f * (width - titleSize.x), 0.4f * height),
               IM_COL32(240, 240, 240, 255), title);
  float x = 0, y = 0, size = 0;
  CloseButtonRect(width, height, x, y, size);
  const bool canClose = ad->secondsLeft <= 0.0;
  list.AddRectFilled(ImVec2(x, y), ImVec2(x + size, y + size),
                     canClose ? IM_COL32(230, 230, 230, 255) : IM_COL32(90, 90, 100, 255),
                     size * 0.2f);
  const std::string label =
      canClose ? "X" : std::to_string(static_cast<int>(std::ceil(ad->secondsLeft)));
  const float labelPx = size * 0.6f;
  const ImVec2 labelSize = font->CalcTextSizeA(labelPx, FLT_MAX, 0.0f, label.c_str());
  list.AddText(font, labelPx,
               ImVec2(x + 0.5f * (size - labelSize.x), y + 0.5f * (size - labelSize.y)),
               canClose ? IM_COL32(20, 20, 20, 255) : IM_COL32(240, 240, 240, 255), label.c_str());
  return true;
}

bool AdOverlay::Click(engine::DesktopHost& host, float width, float height, float px, float py) {
  if (!host.CurrentAd()) return false;
  float x = 0, y = 0, size = 0;
  CloseButtonRect(width, height, x, y, size);
  if (px < x || px > x + size || py < y || py > y + size) return false;
  return host.CloseAd();
}

}  // namespace apps
