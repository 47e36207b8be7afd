#pragma once

#include <any>
#include <array>
#include <memory>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/app/Application.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"
#include "game/map/MapEntityMark.h"
#include "game/map/workstations/ICarryStaffTaker.h"
#include "game/map/workstations/IItemTaker.h"
#include "game/map/workstations/IMakerStaff.h"
#include "support/TempDir.h"

namespace game {
class AreaItemRenderData;
class DTAreaInfo;
class DTBuff;
class DTItem;
class DTPlayer;
class PlayerDataMgr;
}  // namespace game

namespace worktest {

// Table values: fly speeds 10, PickUpMoneyInterval 100 ms, MoneyCreateAniTime 100 ms,
// InitMoney 600; item size [0.45, 0.45, 0.3] for areas 0 and 1.
constexpr float kPayInterval = 0.1f;
constexpr float kItemHeight = 0.3f;
constexpr float kDt = 1.0f / 60.0f;

// A taker standing at a pile: takes whatever it is handed while `ready`.
class Taker : public engine::Trackable, public game::IItemTaker {
 public:
  ~Taker() override;
  bool CheckAddItemRenderData(ConfigPB::ItemType) const override { return ready; }
  void AddItemRenderData(game::AreaItemRenderData* record, int moneyValue) override;
  void AddOverflowMoney(int value) override { gold += value; }
  bool ready = true;
  std::array<int, ConfigPB::ItemMax> items{0, 0, 0};
  int gold = 0;
  std::vector<game::AreaItemRenderData*> kept;
};

// A carrying staff member at a pick-up point.
class Staff : public engine::Trackable, public game::ICarryStaffTaker {
 public:
  ~Staff() override;
  bool CheckAddItemRenderData() const override { return ready; }
  void AddItemRenderData(game::AreaItemRenderData* record) override;
  bool ready = true;
  int got = 0;
  std::vector<game::AreaItemRenderData*> kept;
};

// A seated maker: a make countdown run down by Tick, refilled by each successful TryMake.
class Maker : public engine::Trackable, public game::IMakerStaff {
 public:
  explicit Maker(float interval) : makeInterval(interval) {}
  bool TryMake(float) override;
  game::WorkerState GetWorkerState() const override { return state; }
  float MakeCd() const override { return makeCd; }
  void RefreshHasItem(bool bHasItem, bool) override { hasItem = bHasItem; }
  game::EntityLogic* StaffEntityLogic() override { return nullptr; }
  void Tick(float dt) { makeCd -= dt; }
  float makeInterval;
  float makeCd = 0.0f;
  game::WorkerState state = game::WorkerState::Working;
  bool hasItem = true;
  int made = 0;
};

// A headless application with the workstation tables. Positions are built in code: a mark
// with every sub-point as a child object (one object per TransType, at `origin` + the offset
// given to AddSubPoint, active), then the logic shown on its own object.
class WorkstationWorld {
 public:
  WorkstationWorld();
  ~WorkstationWorld();

  // A row of area `area` with OutXYZ, PitchSpeed and the given cost/prop values.
  ConfigPB::AreaPos& AddRow(int posId, int area, std::array<int, 3> outXyz, int pitchSpeedMs);
  // A mark with every sub-point (outPutPosGap 1, 1, 1; ItemOutPos direction `dir`) and
  // `staffPoints` children under ItemMachineGetOutPosParent and MakerStaffPosParent.
  game::MapEntityMark& AddMark(int posId, const engine::Vector3& dir, int staffPoints = 0);

  template <typename TData, typename TLogic>
  TLogic& Show(int posId) {
    game::MapEntityMark& mark = *m_marks.at(posId);
    auto data = std::make_shared<TData>(-posId, "Assets/Res/EntityRes/MapEmptyEntity", &mark,
                                        m_rows.at(posId));
    engine::GameObject* object = NewObject("entity");
    TLogic* logic = object->AddComponent<TLogic>();
    logic->OnShow(std::any(std::static_pointer_cast<game::EntityData>(data)));
    return *logic;
  }

  engine::GameObject* NewObject(const char* name);
  engine::Transform* Sub(int posId, game::TransType type) const;
  static game::AreaItemRenderData* MakeRecord(ConfigPB::ItemType type);
  // Loads a fresh save record (vending upgrade of area 0: values 7, then 9).
  game::PlayerDataMgr& StartPlayerData();

 private:
  testsupport::TempDir m_dir;
  ConfigPB::Table m_table;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<game::DTPlayer> m_dtPlayer;
  std::unique_ptr<game::DTItem> m_dtItem;
  std::unique_ptr<game::DTAreaInfo> m_dtAreaInfo;
  std::unique_ptr<game::DTBuff> m_dtBuff;
  std::unique_ptr<game::PlayerDataMgr> m_playerData;
  std::map<int, const ConfigPB::AreaPos*> m_rows;
  std::map<int, game::MapEntityMark*> m_marks;
};

}  // namespace worktest
