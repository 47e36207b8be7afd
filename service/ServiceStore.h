#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/SqliteDb.h"

namespace service {

// The service's records, per user id, in one SQLite file. Every value goes in through bound
// parameters. Handlers run on several server threads, so each operation holds the store's lock.
class ServiceStore {
 public:
  struct User {
    std::string userId;
    std::string uid;
    std::string bossId;
    std::string appVersion;
    std::int64_t userType = 0;
    std::int64_t registerTime = 0;
    std::int64_t lastLoginTime = 0;
    std::int64_t lastHeartTime = 0;
    std::int64_t loginCount = 0;
    std::int64_t totalStaySecond = 0;
    std::int64_t maxLevel = 0;
  };
  // Identity fields every request carries.
  struct Identity {
    std::string userId;
    std::string uid;
    std::string bossId;
    std::string appVersion;
  };
  struct Block {
    std::string value;
    std::int64_t updateTime = 0;
  };
  struct Score {
    std::int64_t scoreNum = 0;
    std::int64_t validTimeType = 0;
    std::int64_t validUntil = 0;  // Unix seconds; 0 = no end
    std::int64_t updateTime = 0;
  };
  struct RankEntry {
    std::int64_t rank = 0;
    std::string userId;
    std::int64_t scoreNum = 0;
  };
  struct Order {
    std::string orderId;
    std::string userId;
    std::string productId;
    std::string price;
    std::string moneyName;
    std::string extend1;
    std::string extend2;
    std::string thirdOrderId;
    std::int64_t payStatus = 0;
    std::int64_t orderStatus = 0;
    std::int64_t createTime = 0;
    std::int64_t updateTime = 0;
  };
  struct OrderUpdate {
    std::int64_t payStatus = 0;
    std::int64_t orderStatus = 0;
    std::optional<std::string> extend1, extend2, thirdOrderId;
  };
  struct Feedback {
    std::int64_t dataType = 0;
    std::string dataArgs, dataText, dataExtend, deviceMode;
  };

  explicit ServiceStore(const std::filesystem::path& file);

  // Users. Login creates the user when `autoRegister` is set; returns the user after the login
  // and whether it was created, or nothing when it is unknown and may not be created.
  std::optional<std::pair<User, bool>> Login(const Identity& who, bool autoRegister,
                                             std::int64_t now);
  std::pair<User, bool> Register(const Identity& who, std::int64_t userType, std::int64_t now);
  std::optional<User> FindUser(std::string_view userId);
  // The user ids a device (`uid`) has been seen with or that a registration or login set for
  // it: the ones its later requests may carry.
  void RecordUserId(std::string_view uid, std::string_view userId, std::int64_t now);
  bool HasUserId(std::string_view uid, std::string_view userId);
  // Some user id is recorded for the device.
  bool KnowsUid(std::string_view uid);
  void RecordHeart(std::string_view userId, std::int64_t now);
  void AddStay(std::string_view userId, std::int64_t seconds);
  // Raises the user's best level to `level` when higher; returns the best level afterwards
  // (0 for an unknown user).
  std::int64_t RaiseMaxLevel(std::string_view userId, std::int64_t level);

  // Reports (start, heartbeat, offline, level reports): name, the request's fields as JSON.
  void RecordEvent(std::string_view userId, std::string_view name, std::string_view fieldsJson,
                   std::int64_t now);
  std::int64_t CountEvents(std::string_view userId, std::string_view name);

  void SaveBlock(std::string_view userId, std::string_view key, std::string_view value,
                 std::int64_t now);
  std::optional<Block> LoadBlock(std::string_view userId, std::string_view key);

  // Scores whose validity ended before `now` read as absent.
  std::optional<Score> LoadScore(std::string_view userId, std::int64_t scoreType, std::int64_t now);
  // Stores the score (added to the live one when `additional`); returns the stored score.
  Score SaveScore(std::string_view userId, std::int64_t scoreType, std::int64_t scoreNum,
                  bool additional, std::int64_t validTimeType, std::int64_t validUntil,
                  std::int64_t now);
  std::vector<RankEntry> Rank(std::int64_t scoreType, std::int64_t skip, std::int64_t take,
                              std::int64_t now);
  // 1-based place of the user in the ranking, 0 without a live score.
  std::int64_t RankOf(std::string_view userId, std::int64_t scoreType, std::int64_t now);

  // False when the order id is taken.
  bool AddOrder(const Order& order);
  // Only the owner's order is changed; false when there is none.
  bool UpdateOrder(std::string_view userId, std::string_view orderId, const OrderUpdate& update,
                   std::int64_t now);
  std::optional<Order> FindOrder(std::string_view userId, std::string_view orderId);

  std::int64_t AddFeedback(std::string_view userId, const Feedback& feedback, std::int64_t now);

  // False when this user has redeemed `code` before.
  bool Redeem(std::string_view userId, std::string_view code, std::int64_t now);

 private:
  void CreateSchema();
  std::optional<User> FindUserLocked(std::string_view userId);
  std::optional<Score> LoadScoreLocked(std::string_view userId, std::int64_t scoreType,
                                       std::int64_t now);
  void Begin();
  void Commit();
  void Rollback();

  SqliteDb m_db;
  std::mutex m_mutex;
};

}  // namespace service
