#pragma once

#include <string>
#include <string_view>

namespace game {

// The no-ads offer's purchase. The desktop build has no store, so the payment is simulated:
// the order is added at the game service (OrderAdd, "Pending"), the simulated store pays at
// once, the entitlement is granted (NormalDataMgr::IsNoAds) and the order is updated as paid
// (OrderUpdate). An order the service refuses is not paid and grants nothing.
//
// With ConfirmFirst on (the window, where a person buys), Buy only asks: the store's confirm
// dialog is up until Confirm places the order or Cancel drops it without recording anything.
class NoAdsPurchase {
 public:
  static constexpr std::string_view kProductId = "com.stackworks.noads";
  static constexpr std::string_view kPrice = "2.99";
  static constexpr std::string_view kMoneyName = "USD";
  static constexpr int kPayStatusPaid = 1;
  static constexpr int kOrderStatusDone = 1;

  // False when a purchase is under way or there is no service client.
  static bool Buy();
  // True while the order is being placed or the confirm dialog waits for an answer.
  static bool IsBuying() { return s_buying || s_awaitingConfirm; }

  static void ConfirmFirst(bool on);
  static bool AwaitingConfirm() { return s_awaitingConfirm; }
  // The confirm dialog's answers; false when no dialog waits (or the order cannot be placed).
  static bool Confirm();
  static bool Cancel();
  // The order of the latest purchase ("" before any).
  static const std::string& LastOrderId() { return s_lastOrderId; }

 private:
  static bool PlaceOrder();
  static void OnOrderAdded(bool success);
  static inline bool s_buying = false;
  static inline bool s_confirmFirst = false;
  static inline bool s_awaitingConfirm = false;
  static inline std::string s_lastOrderId;
};

}  // namespace game
