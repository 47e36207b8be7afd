#pragma once

#include <string_view>

#include "PlayerData.pb.h"
#include "game/playerdata/IPlayerDataMgr.h"

namespace game {

// Data manager of the record's normalData: the gold balance, the total of all gold ever added
// (the company value) and the no-ads entitlement. It also fronts four device preferences that
// live in the framework settings store, not in the record.
class NormalDataMgr : public IPlayerDataMgr {
 public:
  static constexpr std::string_view kIsShowJoyStickKey = "IsShowJoyStick";
  static constexpr std::string_view kIsEnableShakeKey = "IsEnableShake";
  static constexpr std::string_view kIsEnableMusicKey = "IsEnableMusic";
  static constexpr std::string_view kIsEnableSoundKey = "IsEnableSound";
  // Delay of the "Gold" profile report after a gold addition, in seconds.
  static constexpr float kGoldProfileDelay = 3.0f;

  // Works on `normalData` in place; it must outlive the manager.
  explicit NormalDataMgr(Msg::NormalData& normalData);

  int GetGold() const { return m_normalData.goldcount(); }
  // Adds to the balance and the total (any amount, zero included; both saturate at the int
  // range), marks the record dirty, raises PlayerDataGoldAddEvent at once and reports the new
  // balance as the profile property "Gold".
  void AddGold(int gold);
  // Spends `costValue` when the balance allows it: marks the record dirty, raises
  // PlayerDataGoldCostEvent at once and returns true. Otherwise changes nothing and returns
  // false. The total is not touched.
  bool CostGold(int costValue);
  int GetCompanyValue() const { return m_normalData.totalgold(); }

  bool IsNoAds() const { return m_normalData.isnoads(); }
  // Stores the flag and reports "VipType"; it does not mark the record dirty, so the flag
  // travels with the next save of any manager.
  void IsNoAds(bool value);

  // Device preferences (true when never set). A write saves the settings store at once.
  bool IsShowJoyStick() const { return ReadSetting(kIsShowJoyStickKey); }
  void IsShowJoyStick(bool value) { WriteSetting(kIsShowJoyStickKey, value); }
  bool IsEnableShake() const { return ReadSetting(kIsEnableShakeKey); }
  void IsEnableShake(bool value) { WriteSetting(kIsEnableShakeKey, value); }
  bool IsEnableMusic() const { return ReadSetting(kIsEnableMusicKey); }
  void IsEnableMusic(bool value) { WriteSetting(kIsEnableMusicKey, value); }
  bool IsEnableSound() const { return ReadSetting(kIsEnableSoundKey); }
  void IsEnableSound(bool value) { WriteSetting(kIsEnableSoundKey, value); }

  const Msg::NormalData& normalData() const { return m_normalData; }

  bool BDirty() const override { return m_bDirty; }
  void BDirty(bool value) override { m_bDirty = value; }
  bool BNowSave() const override { return m_bNowSave; }
  void BNowSave(bool value) override { m_bNowSave = value; }

 private:
  static bool ReadSetting(std::string_view key);
  static void WriteSetting(std::string_view key, bool value);

  Msg::NormalData& m_normalData;
  bool m_bDirty = false;
  bool m_bNowSave = false;
};

}  // namespace game
