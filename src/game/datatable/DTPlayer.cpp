/*
 * Reads player settings from key and value texts. An enum key is turned into its table name
 * through kKeys, the name finds the row's text, and the typed getters parse that text anew on each
 * call. The index points at the values inside the caller's rows, so these must outlive the table.
 * A missing row or an unparsable text throws and names the key.
 */
#include "game/datatable/DTPlayer.h"

#include <charconv>

#include "game/datatable/DataTableError.h"

namespace game {
namespace {

using Key = DTPlayer::DTPlayerValueKey;
using Kind = DTPlayer::ValueKind;

struct KeyInfo {
  Key key;
  std::string_view name;
  Kind kind;
};

// The one list behind KeyName, ParseKey, KindOf and AllKeys, whose order is the order here. A new
// key needs its entry here as well as a matching kKeyCount: with too few entries the array is
// padded with value-initialized ones that have an empty name.
constexpr std::array<KeyInfo, DTPlayer::kKeyCount> kKeys = {{
    {Key::EntityPath, "EntityPath", Kind::String},
    {Key::MoveSpeed, "MoveSpeed", Kind::Int},
    {Key::PlayerGiveItemSpeed, "PlayerGiveItemSpeed", Kind::Int},
    {Key::StaffGiveItemSpeed, "StaffGiveItemSpeed", Kind::Int},
    {Key::InitMoney, "InitMoney", Kind::Int},
    {Key::NorItemCreateFlySpeed, "NorItemCreateFlySpeed", Kind::Int},
    {Key::NorItemToCarryFlySpeed, "NorItemToCarryFlySpeed", Kind::Int},
    {Key::NorItemToPlayerFlySpeed, "NorItemToPlayerFlySpeed", Kind::Int},
    {Key::AdvItemToPlayerFlySpeed, "AdvItemToPlayerFlySpeed", Kind::Int},
    {Key::MoneyToPlayerFlySpeed, "MoneyToPlayerFlySpeed", Kind::Int},
    {Key::MoneyCreateAniTime, "MoneyCreateAniTime", Kind::Time},
    {Key::PickUpMoneyInterval, "PickUpMoneyInterval", Kind::Time},
    {Key::AdUnlockHrTime, "AdUnlockHrTime", Kind::Unread},
}};

template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
  // from_chars takes a leading '-' but not '+'; a '+' alone before digits is accepted too.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this test "+-5" would pass as -5, since from_chars accepts the minus left after the
    // plus is removed.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  // The whole text must be consumed: "12a" stops early and " 12" fails at the space. A value out
  // of range sets ec, so "3000000000" is refused as 32-bit but accepted as 64-bit.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::string_view DTPlayer::KeyName(DTPlayerValueKey key) {
  for (const KeyInfo& info : kKeys)
    if (info.key == key) return info.name;
  return "";
}

// Exact, case-sensitive match on the table's key names; the inverse of KeyName for listed keys.
std::optional<DTPlayer::DTPlayerValueKey> DTPlayer::ParseKey(std::string_view name) {
  for (const KeyInfo& info : kKeys)
    if (info.name == name) return info.key;
  return std::nullopt;
}

// Describes how a value is meant to be read; the getters below don't consult it.
DTPlayer::ValueKind DTPlayer::KindOf(DTPlayerValueKey key) {
  for (const KeyInfo& info : kKeys)
    if (info.key == key) return info.kind;
  return Kind::Unread;
}

const std::array<DTPlayer::DTPlayerValueKey, DTPlayer::kKeyCount>& DTPlayer::AllKeys() {
  // Built from kKeys at the first call and kept, so the returned reference stays valid.
  static const std::array<DTPlayerValueKey, kKeyCount> keys = [] {
    std::array<DTPlayerValueKey, kKeyCount> out{};
    for (size_t i = 0; i < kKeys.size(); ++i) out[i] = kKeys[i].key;
    return out;
  }();
  return keys;
}

std::optional<int32_t> DTPlayer::ParseInt(std::string_view text) {
  return ParseDecimal<int32_t>(text);
}

std::optional<int64_t> DTPlayer::ParseLong(std::string_view text) {
  return ParseDecimal<int64_t>(text);
}

DTPlayer::DTPlayer(const google::protobuf::RepeatedPtrField<ConfigPB::Player>& rows) {
  m_dicKeyValue.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const ConfigPB::Player& row = rows.Get(i);
    // Names absent from kKeys are accepted here too; they are stored but no listed enum key
    // reaches them.
    if (!m_dicKeyValue.emplace(row.key(), &row.value()).second)
      throw DataTableError("Player[" + std::to_string(i) + "].Key = \"" + row.key() +
                           "\": duplicate key");
  }
  s_instance = this;
}

DTPlayer::~DTPlayer() {
  if (s_instance == this) s_instance = nullptr;
}

// Gives the row's own string, not a copy, whatever the kind of the key.
const std::string& DTPlayer::GetString(DTPlayerValueKey key) const {
  const auto it = m_dicKeyValue.find(KeyName(key));
  if (it == m_dicKeyValue.end())
    throw DataTableError("Player: no row with Key \"" + std::string(KeyName(key)) + "\"");
  return *it->second;
}

// Empty text, blanks, fractions and values beyond 32 bits all end in the exception; there is no
// default value.
int32_t DTPlayer::GetInt(DTPlayerValueKey key) const {
  const std::string& text = GetString(key);
  if (const auto value = ParseInt(text)) return *value;
  throw DataTableError("Player." + std::string(KeyName(key)) + " = \"" + text +
                       "\": not a decimal 32-bit integer");
}

int64_t DTPlayer::GetLong(DTPlayerValueKey key) const {
  const std::string& text = GetString(key);
  if (const auto value = ParseLong(text)) return *value;
  throw DataTableError("Player." + std::string(KeyName(key)) + " = \"" + text +
                       "\": not a decimal 64-bit integer");
}

float DTPlayer::GetTime(DTPlayerValueKey key) const {
  // The table holds whole thousandths: "1500" gives 1.5, while "1.5" throws in GetInt.
  return static_cast<float>(GetInt(key)) * 0.001f;
}

}  // namespace game
