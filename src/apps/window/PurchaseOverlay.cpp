/*
 * Lays out, draws and answers a modal confirm dialog. NoAdsPurchase holds the only state, and both
 * Draw and Click do nothing unless it is waiting for an answer. The rectangles are computed afresh
 * from the width and height, so Click must get the same size as Draw for the hit areas to match
 * what is on screen.
 */
#include "apps/window/PurchaseOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "game/ui/NoAdsPurchase.h"

namespace apps {
namespace {

// Centres the text across r only; y is the top of the line, so callers place it vertically
// themselves.
void CentredText(ImDrawList& list, float px, const PurchaseOverlay::Rect& r, float y, ImU32 colour,
                 const std::string& text) {
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0.0f, text.c_str());
  list.AddText(font, px, ImVec2(r.x + 0.5f * (r.w - size.x), y), colour, text.c_str());
}

void DrawButton(ImDrawList& list, const PurchaseOverlay::Rect& r, ImU32 fill, ImU32 ink,
                const char* label) {
  list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), fill, r.h * 0.2f);
  const float px = r.h * 0.45f;
  CentredText(list, px, r, r.y + 0.5f * (r.h - px), ink, label);
}

}  // namespace

// At a width of 400 the card is 344 x 206.4 and starts at x = 28. The width stops growing at 520,
// and the minimum height of 180 leaves room for the texts and buttons on narrow screens.
PurchaseOverlay::Rect PurchaseOverlay::Card(float width, float height) {
  const float w = std::min(width * 0.86f, 520.0f);
  const float h = std::max(180.0f, w * 0.6f);
  return {0.5f * (width - w), 0.5f * (height - h), w, h};
}

PurchaseOverlay::Rect PurchaseOverlay::BuyButton(float width, float height) {
  const Rect card = Card(width, height);
  const float gap = card.w * 0.06f;
  // Three gaps are taken off: left, between the buttons, and right. A 344 wide card has gaps of
  // 20.64 and buttons 141.04 wide.
  const float w = 0.5f * (card.w - 3.0f * gap);
  const float h = std::max(32.0f, card.h * 0.24f);
  return {card.x + gap, card.y + card.h - gap - h, w, h};
}

PurchaseOverlay::Rect PurchaseOverlay::CancelButton(float width, float height) {
  Rect r = BuyButton(width, height);
  // The step uses the same 0.06 share of the card as the gap in BuyButton; change both together or
  // the right margin no longer matches.
  r.x += r.w + Card(width, height).w * 0.06f;
  return r;
}

bool PurchaseOverlay::Draw(float width, float height) {
  if (!game::NoAdsPurchase::AwaitingConfirm()) return false;
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  // The list paints in call order, so the dimming layer comes first, then the card, then its texts
  // and buttons.
  list.AddRectFilled(ImVec2(0, 0), ImVec2(width, height), IM_COL32(10, 12, 18, 190));
  const Rect card = Card(width, height);
  list.AddRectFilled(ImVec2(card.x, card.y), ImVec2(card.x + card.w, card.y + card.h),
                     IM_COL32(245, 245, 248, 255), card.w * 0.04f);
  const float title = std::max(ImGui::GetFontSize() * 1.4f, card.h * 0.12f);
  CentredText(list, title, card, card.y + card.h * 0.1f, IM_COL32(30, 30, 38, 255), "Remove ads");
  const std::string price = std::string(game::NoAdsPurchase::kPrice) + " " +
                            std::string(game::NoAdsPurchase::kMoneyName) + " - simulated store";
  CentredText(list, title * 0.7f, card, card.y + card.h * 0.1f + title * 1.5f,
              IM_COL32(80, 80, 92, 255), price);
  DrawButton(list, BuyButton(width, height), IM_COL32(52, 168, 83, 255),
             IM_COL32(255, 255, 255, 255), "Buy");
  DrawButton(list, CancelButton(width, height), IM_COL32(200, 200, 208, 255),
             IM_COL32(30, 30, 38, 255), "Cancel");
  return true;
}

bool PurchaseOverlay::Click(float width, float height, float x, float y) {
  if (!game::NoAdsPurchase::AwaitingConfirm()) return false;
  if (BuyButton(width, height).Contains(x, y)) {
    game::NoAdsPurchase::Confirm();
    return true;
  }
  // A click beside both buttons falls through to false and leaves the dialog waiting.
  if (CancelButton(width, height).Contains(x, y)) return game::NoAdsPurchase::Cancel();
  return false;
}

}  // namespace apps
