/*
 * Runs the purchase as a small state machine over static flags, so one purchase is under way at a
 * time. Buy either waits for Confirm or goes straight to PlaceOrder; the service's answer then
 * reaches OnOrderAdded, which grants the entitlement and reports the payment.
 */
#include "game/ui/NoAdsPurchase.h"

#include <fmt/format.h>

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/backend/Decimal.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"

namespace game {

bool NoAdsPurchase::Buy() {
  if (IsBuying() || ZebSDKMgr::instance == nullptr) return false;
  if (s_confirmFirst) {
    // True here means only that the question is up; no order exists yet.
    s_awaitingConfirm = true;
    return true;
  }
  return PlaceOrder();
}

void NoAdsPurchase::ConfirmFirst(bool on) {
  s_confirmFirst = on;
  if (!on) s_awaitingConfirm = false;
}

bool NoAdsPurchase::Confirm() {
  if (!s_awaitingConfirm) return false;
  // Cleared before anything else, so one dialog yields at most one order.
  s_awaitingConfirm = false;
  if (ZebSDKMgr::instance == nullptr) {
    engine::Log::Warning("no-ads purchase: no service client; nothing was ordered");
    return false;
  }
  return PlaceOrder();
}

bool NoAdsPurchase::Cancel() {
  return std::exchange(s_awaitingConfirm, false);
}

bool NoAdsPurchase::PlaceOrder() {
  // Both the flag and the id are set before the request, since its callback clears the one and
  // reads the other.
  s_buying = true;
  // Each number fills eight hex digits: 255 and 4096 give noads-000000ff00001000.
  s_lastOrderId = fmt::format("noads-{:08x}{:08x}", engine::Random::Range(0, 0x7fffffff),
                              engine::Random::Range(0, 0x7fffffff));
  ZebSDKMgr::instance->OrderAdd(
      std::string(kProductId), Decimal(kPrice), std::string(kMoneyName),
      [](bool success, const std::string&) { OnOrderAdded(success); }, std::nullopt, std::nullopt,
      s_lastOrderId);
  return true;
}

void NoAdsPurchase::OnOrderAdded(bool success) {
  if (!success) {
    engine::Log::Warning("no-ads purchase: the order was not added; nothing was paid");
    s_buying = false;
    return;
  }
  if (PlayerDataMgr* player = PlayerDataMgr::Instance()) player->NormalDataMgr().IsNoAds(true);
  if (ZebSDKMgr::instance == nullptr) {
    s_buying = false;
    return;
  }
  ZebSDKMgr::instance->OrderUpdate(
      s_lastOrderId, std::string(kProductId), Decimal(kPrice), kPayStatusPaid, kOrderStatusDone,
      [](bool ok, const std::string&) {
        // A failed update is only logged; the entitlement stays granted.
        if (!ok) engine::Log::Warning("no-ads purchase: the paid order was not updated");
        s_buying = false;
      });
}

}  // namespace game
