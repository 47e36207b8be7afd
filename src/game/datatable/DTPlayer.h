#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <google/protobuf/repeated_ptr_field.h>

#include "PbDataTable.pb.h"
#include "game/datatable/DataTableBase.h"

namespace game {

// Global key/value settings: the Player rows, keyed by the name of a DTPlayerValueKey.
class DTPlayer : public DataTableBase {
 public:
  enum class DTPlayerValueKey {
    EntityPath = 0,
    MoveSpeed = 1,
    PlayerGiveItemSpeed = 2,
    StaffGiveItemSpeed = 3,
    InitMoney = 4,
    NorItemCreateFlySpeed = 5,
    NorItemToCarryFlySpeed = 6,
    NorItemToPlayerFlySpeed = 7,
    AdvItemToPlayerFlySpeed = 8,
    MoneyToPlayerFlySpeed = 9,
    MoneyCreateAniTime = 10,
    PickUpMoneyInterval = 11,
    AdUnlockHrTime = 12,
  };
  // How the game reads a key's value.
  enum class ValueKind { String, Int, Time, Unread };

  static constexpr int kKeyCount = 13;
  static std::string_view KeyName(DTPlayerValueKey key);
  static std::optional<DTPlayerValueKey> ParseKey(std::string_view name);  // exact match
  static ValueKind KindOf(DTPlayerValueKey key);
  static const std::array<DTPlayerValueKey, kKeyCount>& AllKeys();

  // Decimal integers: an optional sign and digits, nothing else; nothing when the text is not
  // one or does not fit the width.
  static std::optional<int32_t> ParseInt(std::string_view text);
  static std::optional<int64_t> ParseLong(std::string_view text);

  // Adding a key twice throws DataTableError.
  explicit DTPlayer(const google::protobuf::RepeatedPtrField<ConfigPB::Player>& rows);
  ~DTPlayer() override;

  static DTPlayer* Instance() { return s_instance; }

  std::string_view GetDataTableName() const override { return "Player"; }
  void Init() {}

  // Each throws DataTableError for a key the table lacks; the numeric ones also for text that
  // is not a decimal integer of their width.
  const std::string& GetString(DTPlayerValueKey key) const;
  int32_t GetInt(DTPlayerValueKey key) const;
  int64_t GetLong(DTPlayerValueKey key) const;
  // Milliseconds in the table, seconds here.
  float GetTime(DTPlayerValueKey key) const;

  const std::unordered_map<std::string_view, const std::string*>& dicKeyValue() const {
    return m_dicKeyValue;
  }

 private:
  std::unordered_map<std::string_view, const std::string*> m_dicKeyValue;  // into the rows
  static inline DTPlayer* s_instance = nullptr;
};

}  // namespace game
