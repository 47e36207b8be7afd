#pragma once

#include <string>
#include <string_view>

namespace game {

// The no-ads offer's purchase. The desktop build has no store, so the payment is simulated:
// the order is added at the game service (OrderAdd, "Pending"), the simulated store pays at
// once, the entitlement is granted (NormalDataMgr::IsNoAds) and the order is updated as paid
// (OrderUpdate). An order the service refuses is not paid and grants nothing.
class NoAdsPurchase {
 public:
  static constexpr std::string_view kProductId = "com.stackworks.noads";
  static constexpr std::string_view kPrice = "2.99";
  static constexpr std::string_view kMoneyName = "USD";
  static constexpr int kPayStatusPaid = 1;
  static constexpr int kOrderStatusDone = 1;

  // False when a purchase is under way or there is no service client.
  static bool Buy();
  static bool IsBuying() { return s_buying; }
  // The order of the latest purchase ("" before any).
  static const std::string& LastOrderId() { return s_lastOrderId; }

 private:
  static void OnOrderAdded(bool success);
  static inline bool s_buying = false;
  static inline std::string s_lastOrderId;
};

}  // namespace game
