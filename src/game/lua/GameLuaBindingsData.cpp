// The player data managers, the Buff configuration rows and the Player table for scripts.
#include <memory>
#include <stdexcept>
#include <string>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "engine/script/LuaClass.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTPlayer.h"
#include "game/lua/GameLuaBindingsParts.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace game::luabind {

namespace {

using engine::LuaClass;
using Effect = ConfigPB::BuffEffectType;

// Buff.Parser: reads a Buff from its bytes into a new row the script owns.
struct BuffParser {
  // The row is held by a unique_ptr from the start, so it is freed if parsing fails and the
  // exception leaves the method. On success its ownership passes to the caller.
  std::unique_ptr<ConfigPB::Buff> ParseFrom(const std::string& bytes) const {
    auto buff = std::make_unique<ConfigPB::Buff>();
    if (!buff->ParseFromString(bytes)) throw std::invalid_argument("not a Buff's bytes");
    return buff;
  }
};
// The parser has no state, so one constant object serves all scripts. It has static storage, which
// keeps the pointer that Buff.Parser returns valid while scripts run.
const BuffParser kBuffParser;

// BDirty and BNowSave, which every player data manager has.
template <typename M>
LuaClass<M>& DirtyFlags(LuaClass<M>& cls) {
  // In each manager one overloaded name serves as getter and setter, so lambdas pick the overload
  // by how they call it. The class is taken by reference and returned, which lets a caller go on
  // chaining.
  return cls
      .Property(
          "BDirty", [](M& m) { return m.BDirty(); }, [](M& m, bool v) { m.BDirty(v); })
      .Property(
          "BNowSave", [](M& m) { return m.BNowSave(); }, [](M& m, bool v) { m.BNowSave(v); });
}

// A player setting stored as a flag: read and written under the same name.
template <bool (NormalDataMgr::*Get)() const, void (NormalDataMgr::*Set)(bool)>
void Flag(LuaClass<NormalDataMgr>& cls, const char* name) {
  // The two member functions are template arguments, not captured values, so the lambdas need no
  // state. Their parameter types choose the overload: with IsNoAds given twice, Get becomes the
  // const version returning bool and Set the one taking a bool.
  cls.Property(
      name, [](NormalDataMgr& m) { return (m.*Get)(); },
      [](NormalDataMgr& m, bool v) { (m.*Set)(v); });
}

// Binds the generated protobuf class by hand: each field becomes a property over its accessor
// pair, and the message operations work on the serialized bytes.
void RegisterBuff(engine::LuaBinding& binding) {
  using ConfigPB::Buff;
  // Names and numbers come from the descriptor, so a value added to the proto definition reaches
  // scripts without a change here.
  AddProtoEnum(binding, "BuffEffectType", ConfigPB::BuffEffectType_descriptor());
  LuaClass<BuffParser>(binding, "BuffParser").Method("ParseFrom", &BuffParser::ParseFrom);
  LuaClass<Buff>(binding, "Buff")
      .StaticReadOnly("Parser", [] { return &kBuffParser; })
      // A copy the script owns: changing it leaves the table's row as it is.
      .Method("Clone", [](Buff& b) { return std::make_unique<Buff>(b); })
      .Property(
          "BuffID", [](Buff& b) { return b.buffid(); }, [](Buff& b, int v) { b.set_buffid(v); })
      .Property(
          "AreaID", [](Buff& b) { return b.areaid(); }, [](Buff& b, int v) { b.set_areaid(v); })
      .Property(
          "EffectType", [](Buff& b) { return b.effecttype(); },
          [](Buff& b, int v) {
            // A script passes a plain integer, so it is checked before the cast. A number the enum
            // does not define throws, and the row keeps its old effect type.
            if (!ConfigPB::BuffEffectType_IsValid(v))
              throw std::invalid_argument("no BuffEffectType " + std::to_string(v));
            b.set_effecttype(static_cast<Effect>(v));
          })
      .Property(
          "BuffLevel", [](Buff& b) { return b.bufflevel(); },
          [](Buff& b, int v) { b.set_bufflevel(v); })
      .Property(
          "BuffValue", [](Buff& b) { return b.buffvalue(); },
          [](Buff& b, int v) { b.set_buffvalue(v); })
      .Property(
          "Cost", [](Buff& b) { return b.cost(); }, [](Buff& b, int v) { b.set_cost(v); })
      .ReadOnly("Descriptor", [](Buff& b) { return b.GetDescriptor()->full_name(); })
      .Method("Equals",
              [](Buff& b, Buff* other) {
                // Compares contents and not addresses: a fresh Clone equals its source until one
                // of them is changed. A null argument is unequal to every row.
                return other != nullptr && b.SerializeAsString() == other->SerializeAsString();
              })
      .Method("GetHashCode",
              [](Buff& b) {
                // Hashes the same bytes that Equals compares, so equal rows give equal codes. The
                // mask keeps the low 31 bits, for a result from 0 to 2147483647; low bits of
                // 0x80000005, for example, give 5. The code changes when a field does, so a row
                // should not be altered while it serves as a key.
                return static_cast<int64_t>(std::hash<std::string>{}(b.SerializeAsString()) &
                                            0x7fffffff);
              })
      .Method("ToString", [](Buff& b) { return b.ShortDebugString(); })
      .Method("CalculateSize", [](Buff& b) { return static_cast<int64_t>(b.ByteSizeLong()); })
      .Method("WriteTo", [](Buff& b) { return b.SerializeAsString(); })
      .Method("MergeFrom", [](Buff& b, const std::string& bytes) {
        // Parsing into a separate row first means bad bytes throw before b is touched. The merge
        // then overwrites just the fields set in the bytes: a row with Cost 5 and BuffLevel 2,
        // merged with bytes carrying only BuffLevel 3, ends with Cost 5 and BuffLevel 3.
        Buff parsed;
        if (!parsed.ParseFromString(bytes)) throw std::invalid_argument("not a Buff's bytes");
        b.MergeFrom(parsed);
      });
}

// Registers the four part managers and then PlayerDataMgr, through which scripts reach them.
// RegisterGameLuaBindings looks for the name "PlayerDataMgr" to see whether this was done, so the
// two must be changed together.
void RegisterManagers(engine::LuaBinding& binding) {
  // The class is a named variable, not a temporary, because DirtyFlags and Flag take it by
  // non-const reference.
  LuaClass<NormalDataMgr> normal(binding, "NormalDataMgr");
  normal.Method("GetGold", &NormalDataMgr::GetGold)
      .Method("AddGold", &NormalDataMgr::AddGold)
      .Method("CostGold", &NormalDataMgr::CostGold)
      .Method("GetCompanyValue", &NormalDataMgr::GetCompanyValue);
  DirtyFlags(normal);
  Flag<&NormalDataMgr::IsNoAds, &NormalDataMgr::IsNoAds>(normal, "IsNoAds");
  Flag<&NormalDataMgr::IsShowJoyStick, &NormalDataMgr::IsShowJoyStick>(normal, "IsShowJoyStick");
  Flag<&NormalDataMgr::IsEnableShake, &NormalDataMgr::IsEnableShake>(normal, "IsEnableShake");
  Flag<&NormalDataMgr::IsEnableMusic, &NormalDataMgr::IsEnableMusic>(normal, "IsEnableMusic");
  Flag<&NormalDataMgr::IsEnableSound, &NormalDataMgr::IsEnableSound>(normal, "IsEnableSound");

  LuaClass<BuffDataMgr> buff(binding, "BuffDataMgr");
  buff.Method("GetCurrActiveBuff",
              [](BuffDataMgr& m, int area, Effect type) {
                // GetCurrActiveBuff returns a reference, so its address is passed and there is
                // always a row. BuffRow ties that row to the table instead of copying it.
                return BuffRow(&m.GetCurrActiveBuff(area, type));
              })
      .Method("GetCurrActiveBuffLevel", &BuffDataMgr::GetCurrActiveBuffLevel)
      .Method("GetBuffMaxLevel", &BuffDataMgr::GetBuffMaxLevel)
      .Method("GetNextLevelBuff",
              [](BuffDataMgr& m, int area, Effect type) {
                // Here the manager returns a pointer, and BuffRow turns a null one into an empty
                // object for the script.
                return BuffRow(m.GetNextLevelBuff(area, type));
              })
      .Method("UpgradeBuffLevel", &BuffDataMgr::UpgradeBuffLevel)
      .Method("GetUpgradeCost", &BuffDataMgr::GetUpgradeCost);
  DirtyFlags(buff);

  using Pos = PosUnlockDataMgr;
  LuaClass<Pos> pos(binding, "PosUnlockDataMgr");
  pos.Method("GetUnLockPos", &Pos::GetUnLockPos)
      .Method("GetUnLockPosCount", &Pos::GetUnLockPosCount)
      .Method("UnlockPos", &Pos::UnlockPos)
      .Method("PosIsUnlock", &Pos::PosIsUnlock)
      .Method("AddPosUseGold", &Pos::AddPosUseGold)
      .Method("GetPosUseGold", &Pos::GetPosUseGold)
      .Method("RestIsLock", &Pos::RestIsLock)
      .Method("LockRestPos", &Pos::LockRestPos)
      .Method("GetUnlockAreaUsedCount", &Pos::GetUnlockAreaUsedCount)
      .Method("UnlockArea", &Pos::UnlockArea)
      .Method("IsUnlockArea", &Pos::IsUnlockArea)
      .Method("GetUserMaxUnlockArea", &Pos::GetUserMaxUnlockArea)
      .Method("AddAreaUnlockUsed", &Pos::AddAreaUnlockUsed)
      .Method("GetLockRestAskCount", &Pos::GetLockRestAskCount)
      .Method("AddLockRestAskCount", &Pos::AddLockRestAskCount)
      .Method("GetHrPosAdUnlockStartTime", &Pos::GetHrPosAdUnlockStartTime)
      .Method("CheckHrPosAdUnlockStartTime", &Pos::CheckHrPosAdUnlockStartTime)
      .Method("GetAdHrPosUnlockTimeLeft", &Pos::GetAdHrPosUnlockTimeLeft)
      .Method("FinishAdHrPosUnlockTime", &Pos::FinishAdHrPosUnlockTime);
  DirtyFlags(pos);

  AddProtoEnum(binding, "GuideType", Msg::GuideType_descriptor());
  LuaClass<GuideDataMgr> guide(binding, "GuideDataMgr");
  guide.Method("FinishGuideType", &GuideDataMgr::FinishGuideType)
      .Method("IsFinishGuide", &GuideDataMgr::IsFinishGuide)
      .Method("ClearGuideData", &GuideDataMgr::ClearGuideData)
      .Method("CheckTriggerGuide", &GuideDataMgr::CheckTriggerGuide)
      .Method("CheckExecuteNextGuide", &GuideDataMgr::CheckExecuteNextGuide)
      .Method("UnActiveGuide", &GuideDataMgr::UnActiveGuide)
      .Property("currActiveGuideType", &GuideDataMgr::currActiveGuideType);
  DirtyFlags(guide);

  // The part managers are returned as addresses of members reached through references, so scripts
  // work on the manager's own objects and not on copies.
  LuaClass<PlayerDataMgr>(binding, "PlayerDataMgr")
      .StaticReadOnly("Instance", [] { return PlayerDataMgr::Instance(); })
      .Method("Init", &PlayerDataMgr::Init)
      .Method("UnInit", &PlayerDataMgr::UnInit)
      .Method("SavePlayerDataToDrive", &PlayerDataMgr::SavePlayerDataToDrive)
      .Method("SavePlayerDataToServer",
              [](PlayerDataMgr& m, std::optional<bool> force) {
                // A script that leaves force out gets an unforced save.
                m.SavePlayerDataToServer(force.value_or(false));
              })
      .Method("Update", &PlayerDataMgr::Update)
      .Method("OnAppQuitEvent", &PlayerDataMgr::OnAppQuitEvent)
      .ReadOnly("NormalDataMgr", [](PlayerDataMgr& m) { return &m.NormalDataMgr(); })
      .ReadOnly("BuffDataMgr", [](PlayerDataMgr& m) { return &m.BuffDataMgr(); })
      .ReadOnly("PosUnlockDataMgr", [](PlayerDataMgr& m) { return &m.PosUnlockDataMgr(); })
      .ReadOnly("GuideDataMgr", [](PlayerDataMgr& m) { return &m.GuideDataMgr(); });
}

void RegisterPlayerTable(engine::LuaBinding& binding) {
  using Key = DTPlayer::DTPlayerValueKey;
  // These keys are a C++ enum without a protobuf descriptor, so AddProtoEnum does not apply; the
  // list is built from the table's own key names.
  std::vector<std::pair<std::string, int64_t>> keys;
  for (Key key : DTPlayer::AllKeys())
    keys.emplace_back(std::string(DTPlayer::KeyName(key)), static_cast<int64_t>(key));
  binding.AddEnum("DTPlayerValueKey", keys);
  LuaClass<DTPlayer>(binding, "DTPlayer")
      .StaticReadOnly("Instance", [] { return DTPlayer::Instance(); })
      .Method("GetDataTableName", &DTPlayer::GetDataTableName)
      .Method("GetRefResources", &DTPlayer::GetRefResources)
      .Method("GetString", &DTPlayer::GetString)
      .Method("GetInt", &DTPlayer::GetInt)
      .Method("GetLong", &DTPlayer::GetLong)
      .Method("GetTime", &DTPlayer::GetTime);
}

}  // namespace

// Accepts a row only if it is the very object the Buff table holds. The row's id finds the table's
// entry and the addresses are compared, so a Clone with BuffID 7 throws even though the table has
// a row 7. A null row passes through as null; without a loaded table, any other row is refused.
const ConfigPB::Buff* TableBuffRow(const ConfigPB::Buff* row) {
  if (row == nullptr) return nullptr;
  if (const DTBuff* table = DTBuff::Instance()) {
    auto it = table->dicBuffs().find(row->buffid());
    // The lookup alone would accept a copy, or a row whose id was changed to another existing one;
    // comparing the pointers rules out both.
    if (it != table->dicBuffs().end() && it->second == row) return row;
  }
  throw std::invalid_argument(
      "a row of the Buff table expected (as BuffDataMgr gives them), not a copy");
}

// Gives a script a reference to a table row with the table as its owner, so the row's validity
// follows the table's lifetime. Without a table there is no owner to name, and the row is wrapped
// on its own. A null row becomes an empty object.
engine::LuaObject BuffRow(const ConfigPB::Buff* row) {
  if (row == nullptr) return {};
  const DTBuff* table = DTBuff::Instance();
  return table ? engine::LuaObject::PartOf(row, *table) : engine::LuaObject::Of(row);
}

void RegisterData(engine::LuaBinding& binding) {
  RegisterBuff(binding);
  RegisterManagers(binding);
  RegisterPlayerTable(binding);
}

}  // namespace game::luabind
