#pragma once

namespace apps {

// The simulated store's confirm dialog for the no-ads purchase, drawn over everything like the
// ad overlay: a card with the product and price, "Buy" and "Cancel". Buy places the order,
// Cancel drops the purchase without recording anything.
class PurchaseOverlay {
 public:
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const {
      return px >= x && px <= x + w && py >= y && py <= y + h;
    }
  };

  // Draws the dialog while a purchase waits for its answer; true then (it takes the pointer).
  static bool Draw(float width, float height);
  // A click at (x, y), in draw-list units from the upper left corner, while the dialog is up:
  // on Buy it confirms, on Cancel it cancels. True when it answered the dialog.
  static bool Click(float width, float height, float x, float y);
  // The two buttons in draw-list units: side by side in the lower half of the card.
  static Rect BuyButton(float width, float height);
  static Rect CancelButton(float width, float height);

 private:
  static Rect Card(float width, float height);
};

}  // namespace apps
