// The map, the player and their events for scripts.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/framework/EntityLogic.h"
#include "engine/framework/ShowEntitySuccessEventArgs.h"
#include "engine/render/Material.h"
#include "engine/script/LuaClass.h"
#include "game/datatable/DTItemStack.h"
#include "game/lua/GameLuaBindingsParts.h"
#include "game/lua/ScriptItemRecord.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/EntityLogic.h"
#include "game/map/EntityType.h"
#include "game/map/GuideBevMark.h"
#include "game/map/GuideGbMark.h"
#include "game/map/MapAreaLockMark.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/map/areaUnlockDoor.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/AreaItemRenderer.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/GameCommonEvent.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/IPlayerCoffeeCup.h"
#include "game/player/IPlayerCoffeeDrinker.h"
#include "game/player/ItemPosRotInfo.h"
#include "game/player/JoyStick.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/player/PlayerEntityData.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/player/PlayerEntityViewAreaRefreshEvent.h"
#include "game/procedure/GameEntry.h"

namespace engine {

// Item poses cross as values.
template <>
struct LuaByValue<game::ItemPosRotInfo> : std::true_type {};

// A dictionary by integer key (material ids): a table of those keys.
template <typename V>
struct LuaPush<std::map<int, V>> {
  static void Push(lua_State* L, LuaBinding& binding, const std::map<int, V>& map) {
    // The keys are ids rather than a run from 1, so the table is sized in its hash part and
    // scripts should walk it with pairs, not with #. An empty map gives an empty table, not nil.
    lua_createtable(L, 0, static_cast<int>(map.size()));
    for (const auto& [key, value] : map) {
      lua_pushinteger(L, key);
      LuaPush<V>::Push(L, binding, value);
      // By now the key is at -2 and the value at -1, which puts the table at -3. lua_rawset pops
      // both, so the table is back on top for the next round; this holds as long as LuaPush<V>
      // pushes exactly one value.
      lua_rawset(L, -3);
    }
  }
};

}  // namespace engine

namespace game::luabind {

namespace {

using engine::LuaClass;
using engine::LuaObject;

// Gives scripts the two enums as named numbers. The entity types are gathered in a loop, while the
// mark types are listed by hand, so a new MarkType value reaches scripts only when it is added to
// the list below.
void RegisterEnums(engine::LuaBinding& binding) {
  std::vector<std::pair<std::string, int64_t>> types;
  // The loop casts 0 to kEntityTypeCount - 1 straight to EntityType, so the enum has to stay
  // without gaps from 0 and the count has to follow it.
  for (int i = 0; i < kEntityTypeCount; ++i)
    types.emplace_back(EntityTypeName(static_cast<EntityType>(i)), i);
  binding.AddEnum("EntityType", types);
  engine::LuaEnum<MarkType>(binding, "MarkType",
                            {{"None", MarkType::None},
                             {"Ceo", MarkType::Ceo},
                             {"BelazyStaff", MarkType::BelazyStaff},
                             {"NeedCoffeeStaff", MarkType::NeedCoffeeStaff}});
}

// The scene's marks and behaviours as plain components: scripts hold and pass them.
void RegisterMarks(engine::LuaBinding& binding) {
  // The engine and the game both have a class called EntityLogic. The engine's takes the script
  // name EntityLogicBase, and the unqualified name on the next line is the game's own, which
  // derives from it.
  LuaClass<engine::EntityLogic>(binding, "EntityLogicBase").Base<engine::Component>().AsComponent();
  LuaClass<EntityLogic>(binding, "EntityLogic").Base<engine::EntityLogic>().AsComponent();
  LuaClass<MapEntityMark>(binding, "MapEntityMark").Base<engine::Component>().AsComponent();
  LuaClass<MapUnLockUiBev>(binding, "MapUnLockUiBev").Base<engine::Component>().AsComponent();
  LuaClass<MapAreaLockMark>(binding, "MapAreaLockMark").Base<engine::Component>().AsComponent();
  LuaClass<AreaUnlockBev>(binding, "AreaUnlockBev").Base<engine::Component>().AsComponent();
  LuaClass<GuideBevMark>(binding, "GuideBevMark").Base<engine::Component>().AsComponent();
  LuaClass<GuideGbMark>(binding, "GuideGbMark").Base<engine::Component>().AsComponent();
  // The door's fields can be read but not set. Each lambda returns by value, so what a script gets
  // is a copy of the field and changing it leaves the door as it was.
  LuaClass<areaUnlockDoor>(binding, "areaUnlockDoor")
      .ReadOnly("areaId", [](areaUnlockDoor& d) { return d.areaId; })
      .ReadOnly("doors", [](areaUnlockDoor& d) { return d.doors; })
      .ReadOnly("doorType", [](areaUnlockDoor& d) { return d.doorType; })
      .ReadOnly("openRotation", [](areaUnlockDoor& d) { return d.openRotation; })
      .ReadOnly("movePosition", [](areaUnlockDoor& d) { return d.movePosition; });
}

// Exposes the map singletons and the objects they hand out. Instance is given as a function that
// asks the class, not as a pointer taken at registration, so a manager created later is still
// found. Objects held inside a manager go out through LuaObject::PartOf, which ties the script's
// handle to the manager as owner.
void RegisterMapManagers(engine::LuaBinding& binding) {
  LuaClass<engine::Material>(binding, "Material")
      .ReadOnly("name", &engine::Material::name)
      .ReadOnly("instanceId", &engine::Material::instanceId)
      .ReadOnly("shader", &engine::Material::shader)
      .ReadOnly("color", &engine::Material::color);
  LuaClass<MapEntityMgr>(binding, "MapEntityMgr")
      // The black copies of the locked positions' silhouettes, by the id of the normal material
      // each stands for; they live as long as the registry.
      .ReadOnly("DicMaterial",
                [](MapEntityMgr& m) {
                  // A new map of handles is built at each read, so a script that needs many
                  // lookups does better to keep the result in a local. The materials themselves
                  // are not copied: each handle points at the manager's own object and names the
                  // manager as its owner. The LuaPush specialisation for integer-keyed maps turns
                  // the result into a table.
                  std::map<int, LuaObject> copies;
                  for (const auto& [id, copy] : m.dicBlackMaterial())
                    copies.emplace(id, LuaObject::PartOf(copy.get(), m));
                  return copies;
                })
      .StaticReadOnly("Instance", [] { return MapEntityMgr::Instance(); })
      .Method("Init", &MapEntityMgr::Init)
      .Method("UnInit", &MapEntityMgr::UnInit)
      .Method("OnShowEntitySuccess",
              [](MapEntityMgr& m, engine::GameEventArgs* e) {
                // The handler takes the arguments by reference, so a nil from the script has to be
                // turned into an error before the pointer is dereferenced.
                if (e == nullptr) throw std::invalid_argument("event arguments expected");
                // Scripts pass only the event arguments; the handler's first parameter is fixed to
                // null here.
                m.OnShowEntitySuccess(nullptr, *e);
              })
      .Method("GetMapPosEntityLogic", &MapEntityMgr::GetMapPosEntityLogic)
      .Method("GetAreaEntityTypeLogics", &MapEntityMgr::GetAreaEntityTypeLogics)
      .Method("GetAreaUnlockCount", &MapEntityMgr::GetAreaUnlockCount)
      .Method("GetPosEntityType", &MapEntityMgr::GetPosEntityType)
      .Method("UnLockPos", &MapEntityMgr::UnLockPos)
      .Method("LockRestPos", &MapEntityMgr::LockRestPos)
      .Method("UnlockArea", &MapEntityMgr::UnlockArea)
      .Method("GetAreaLockGB", &MapEntityMgr::GetAreaLockGB)
      .Method("ShowMinimapCamera", &MapEntityMgr::ShowMinimapCamera)
      .Method("IsEnableMinimapCamera", &MapEntityMgr::IsEnableMinimapCamera)
      .Method("CheckOpenDoors_Unlock",
              [](MapEntityMgr& m, std::optional<int> maxAreaId) {
                // A script may leave out the area id, and the manager then receives -1. An
                // explicit 0 is passed on as 0, since value_or only replaces a missing value.
                m.CheckOpenDoors_Unlock(maxAreaId.value_or(-1));
              })
      .Method("GetGuideMarkGB", &MapEntityMgr::GetGuideMarkGB)
      .Method("AddGuideMarkGB", &MapEntityMgr::AddGuideMarkGB)
      .Method("AdUnlockHrPos", &MapEntityMgr::AdUnlockHrPos)
      .Method("IsCanUnlockHrPos", &MapEntityMgr::IsCanUnlockHrPos);

  // The array fields and bornPosition are returned by value, so adding to or removing from a list
  // that a script read does not alter the root. miniMapCamera is the one field here that scripts
  // can also assign.
  LuaClass<MapEntityRoot>(binding, "MapEntityRoot")
      .Base<engine::Component>()
      .AsComponent()
      .StaticReadOnly("Instance", [] { return MapEntityRoot::Instance(); })
      .ReadOnly("arrEntityMark", [](MapEntityRoot& r) { return r.arrEntityMark; })
      .ReadOnly("arrMapUnLockUi", [](MapEntityRoot& r) { return r.arrMapUnLockUi; })
      .ReadOnly("arrMapAreaLockMark", [](MapEntityRoot& r) { return r.arrMapAreaLockMark; })
      .ReadOnly("arrAreaUnlockBev", [](MapEntityRoot& r) { return r.arrAreaUnlockBev; })
      .ReadOnly("arrGuideBevMark", [](MapEntityRoot& r) { return r.arrGuideBevMark; })
      .ReadOnly("arrGuideGbMark", [](MapEntityRoot& r) { return r.arrGuideGbMark; })
      .Property("miniMapCamera", &MapEntityRoot::miniMapCamera)
      .ReadOnly("bornPosition", [](MapEntityRoot& r) { return r.bornPosition; })
      .ReadOnly("OpenDoors_UnlockArea", [](MapEntityRoot& r) {
        std::vector<LuaObject> doors;
        doors.reserve(r.OpenDoors_UnlockArea.size());
        // The doors are stored by value in the root, so the loop must take references: the address
        // of a loop copy would be dead after each round. The handles point into the root's own
        // container and name the root as owner.
        for (areaUnlockDoor& door : r.OpenDoors_UnlockArea)
          doors.push_back(LuaObject::PartOf(&door, r));
        return doors;
      });

  // Because poses cross as values, setting pos on a pose read from another object changes just the
  // script's copy. To have an effect, the whole pose has to be assigned back or passed to a call.
  LuaClass<ItemPosRotInfo>(binding, "ItemPosRotInfo")
      .Property("pos", &ItemPosRotInfo::pos)
      .Property("rot", &ItemPosRotInfo::rot)
      .Property("scale", &ItemPosRotInfo::scale)
      .Static("New", [](engine::Vector3 pos, std::optional<engine::Vector3> rot,
                        std::optional<float> scale) {
        // Only the position is required. New(p) gives rotation (0, 0, 0) and scale 1, while New(p,
        // nil, 2) keeps the zero rotation and doubles the scale.
        ItemPosRotInfo pose(pos);
        pose.rot = rot.value_or(engine::Vector3(0.0f));
        pose.scale = scale.value_or(1.0f);
        return pose;
      });

  // Init takes no argument from the script. It fetches GameEntry::Render() at the moment of the
  // call, so the entry's renderer has to be ready when the script calls Init, not when the
  // bindings are registered.
  LuaClass<MapItemRendererMgr>(binding, "MapItemRendererMgr")
      .StaticReadOnly("Instance", [] { return MapItemRendererMgr::Instance(); })
      .Method("Init", [](MapItemRendererMgr& m) { m.Init(GameEntry::Render()); })
      .Method("UnInit", &MapItemRendererMgr::UnInit)
      .Method("AddItemRenderer", &MapItemRendererMgr::AddItemRenderer)
      .Method("RefreshItemRenderer", &MapItemRendererMgr::RefreshItemRenderer)
      .Method("DelItemRenderer", &MapItemRendererMgr::DelItemRenderer)
      .Method("RefreshViewArea",
              [](MapItemRendererMgr& m, std::optional<bool> preview) {
                // Leaving out the flag means no preview.
                m.RefreshViewArea(preview.value_or(false));
              })
      .ReadOnly("AreaCount", &MapItemRendererMgr::AreaCount)
      // Area by area, the normal, advanced and money renderers of each.
      .ReadOnly("areaItemRenderers", [](MapItemRendererMgr& m) {
        // The manager keeps ownership of the renderers; the script gets a new list of handles in
        // the manager's order, each tied to the manager.
        std::vector<LuaObject> renderers;
        renderers.reserve(m.areaItemRenderers.size());
        for (const auto& r : m.areaItemRenderers)
          renderers.push_back(LuaObject::PartOf(r.get(), m));
        return renderers;
      });
  LuaClass<AreaItemRenderer>(binding, "AreaItemRenderer")
      .ReadOnly("ItemCount", &AreaItemRenderer::ItemCount)
      .ReadOnly("label", &AreaItemRenderer::label)
      .ReadOnly("itemIndex", [](AreaItemRenderer& r) { return r.itemIndex; });
}

// Wraps a table row for scripts without copying it. A null row becomes an empty object, and a row
// is tied to the loaded table when there is one, so the handle does not outlive the rows, in the
// same way as BuffRow. With no table loaded there is no owner to name and the row is wrapped
// alone.
engine::LuaObject ItemStackRow(const ConfigPB::ItemStack* row) {
  if (row == nullptr) return {};
  const DTItemStack* table = DTItemStack::Instance();
  return table ? LuaObject::PartOf(row, *table) : LuaObject::Of(row);
}

// Lets a script's row into a field that keeps the raw pointer, but only if it is the table's own
// object. Null passes through, which is how a script clears the field.
const ConfigPB::ItemStack* TableItemStackRow(const ConfigPB::ItemStack* row) {
  if (row == nullptr) return nullptr;
  if (const DTItemStack* table = DTItemStack::Instance()) {
    try {
      // The row's own area and buff level are used to look it up, then addresses are compared, not
      // contents. A copy with area 2 and buff level 1 finds the table's row for (2, 1), but its
      // address differs, so it is refused even though all its values match.
      if (&table->GetItemStack(row->area(), row->bufflevel()) == row) return row;
    } catch (const std::exception&) {
      // not a row of the table: the error below
    }
  }
  // Three cases end here: no table is loaded, the lookup threw, or it found a different object.
  throw std::invalid_argument("a row of the ItemStack table expected, not a copy");
}

void RegisterItemStack(engine::LuaBinding& binding) {
  using ConfigPB::ItemStack;
  // Scripts get readers and no setters, because the rows they hold are the table's own and a
  // change would be seen by all users of the row.
  LuaClass<ItemStack>(binding, "ItemStack")
      .ReadOnly("Area", [](ItemStack& r) { return r.area(); })
      .ReadOnly("BuffLevel", [](ItemStack& r) { return r.bufflevel(); })
      .ReadOnly("NorMax", [](ItemStack& r) { return r.normax(); })
      .ReadOnly("AdvMax", [](ItemStack& r) { return r.advmax(); })
      .ReadOnly("NorSpace", [](ItemStack& r) { return r.norspace(); })
      .ReadOnly("AdvSpace", [](ItemStack& r) { return r.advspace(); })
      .Static("GetItemStack", [](int area, int buffLevel) {
        // The table is asked for at each call rather than captured at registration, so a table
        // loaded or replaced later is the one used.
        const DTItemStack* table = DTItemStack::Instance();
        if (table == nullptr) throw std::runtime_error("the ItemStack table is not loaded");
        return ItemStackRow(&table->GetItemStack(area, buffLevel));
      });
}

namespace {

// The player's top record of the type for a script, which owns it from then on (nil when none).
std::unique_ptr<ScriptItemRecord> PopPlayerItem(PlayerEntityLogic& player, int itemType) {
  // The check comes before the cast to ItemType, so a number from a script that is outside 0 to
  // kItemTypeCount - 1 never reaches the player as an enum value.
  if (itemType < 0 || itemType >= EntityItemsRenderer::kItemTypeCount)
    throw std::out_of_range(std::to_string(itemType) + " is not an item type");
  // A player without an item renderer has nothing to pop, which counts as an empty stack and gives
  // nil, not an error. AddPlayerItem treats the same state as an error, since there the record
  // would have nowhere to go.
  if (!player.entityItemsRenderer) return nullptr;
  AreaItemRenderData* record =
      player.PopAreaItemRenderData(static_cast<ConfigPB::ItemType>(itemType));
  if (record == nullptr) return nullptr;
  // The record is stored together with the area index of the stack it came from. When it is handed
  // back, AddPlayerItem passes the receiving stack's index to TakeFor.
  return std::make_unique<ScriptItemRecord>(record, player.Stack().areaIndex);
}

// Hands a script's record to the player; a refused call leaves the record with the script.
void AddPlayerItem(PlayerEntityLogic& player, ScriptItemRecord* held,
                   std::optional<int> moneyValue) {
  // All the checks come before TakeFor, the step that takes the record away from the script.
  // Throwing after it would lose the record for both sides.
  if (held == nullptr) throw std::invalid_argument("an AreaItemRenderData expected, got nil");
  // A script can keep its variable after handing the record over, so a second call with it must be
  // stopped here, or one record would be added twice.
  if (!held->Held()) throw std::invalid_argument("this AreaItemRenderData was already handed over");
  // A missing money value counts as 0 and passes; -1 is refused.
  if (moneyValue.value_or(0) < 0) throw std::invalid_argument("the money value is negative");
  // This has to hold before Stack() is read and the record is added below.
  if (!player.HasData() || !player.entityItemsRenderer)
    throw std::logic_error("the player is not shown");
  player.AddItemRenderData(held->TakeFor(player.Stack().areaIndex), moneyValue.value_or(0));
}

}  // namespace

// Exposes the player, its data, its item records and its controls. Records move between C++ and
// scripts through PopPlayerItem and AddPlayerItem, which keep one clear owner at a time; most
// other calls go straight to the player's methods.
void RegisterPlayer(engine::LuaBinding& binding) {
  RegisterItemStack(binding);
  using engine::Animator;
  LuaClass<Animator>(binding, "Animator")
      .Base<engine::Component>()
      .AsComponent()
      .Method("SetBool", &Animator::SetBool)
      .Method("GetBool", &Animator::GetBool)
      .Method("SetFloat", &Animator::SetFloat)
      .Method("GetFloat", &Animator::GetFloat)
      .Method("SetTrigger", &Animator::SetTrigger)
      .ReadOnly("currentStateName", &Animator::currentStateName);

  // Fields given as Property are written directly into the player's data. CurrViewArea,
  // HeaderItemCount and the two coffee lists can be read but not assigned, and the two table rows
  // go through a check when set.
  LuaClass<PlayerEntityData>(binding, "PlayerEntityData")
      .Property("BMoving", &PlayerEntityData::BMoving)
      .Property("CurrDir", &PlayerEntityData::CurrDir)
      .Property("Rot", &PlayerEntityData::Rot)
      .Property("MoveSpeed", &PlayerEntityData::MoveSpeed)
      .ReadOnly("CurrViewArea", [](PlayerEntityData& d) { return d.CurrViewArea; })
      .Property("CollectItemCD", &PlayerEntityData::CollectItemCD)
      .Property("CollectItemInterval", &PlayerEntityData::CollectItemInterval)
      .Property("PutItemCD", &PlayerEntityData::PutItemCD)
      .Property("PutItemInterval", &PlayerEntityData::PutItemInterval)
      .Property("CurrAreaIndex", &PlayerEntityData::CurrAreaIndex)
      // Rows of the loaded tables: a script may point them at another row, never at a copy.
      .Property(
          "capacityBuffCfg", [](PlayerEntityData& d) { return BuffRow(d.capacityBuffCfg); },
          [](PlayerEntityData& d, const ConfigPB::Buff* row) {
            // TableBuffRow throws before the assignment happens, so a refused row leaves the old
            // one in place. Nil clears the field.
            d.capacityBuffCfg = TableBuffRow(row);
          })
      .Property(
          "ItemStackCfg", [](PlayerEntityData& d) { return ItemStackRow(d.ItemStackCfg); },
          [](PlayerEntityData& d, const ConfigPB::ItemStack* row) {
            d.ItemStackCfg = TableItemStackRow(row);
          })
      .ReadOnly("HeaderItemCount", [](PlayerEntityData& d) { return d.HeaderItemCount; })
      .Property("CurrRowSpaceRemaining", &PlayerEntityData::CurrRowSpaceRemaining)
      .Property("CurrRowHeight", &PlayerEntityData::CurrRowHeight)
      .Property("CurrLength", &PlayerEntityData::CurrLength)
      .ReadOnly("arrCoffeeAttachTs", [](PlayerEntityData& d) { return d.arrCoffeeAttachTs; })
      .ReadOnly("listCoffeeLogic",
                [](PlayerEntityData& d) {
                  // The cups as the scene objects they are (destroyed ones read nil).
                  std::vector<LuaObject> cups;
                  // The list holds the cups by their coffee interface, while scripts know them as
                  // components, hence the sideways cast. A null cup casts to null and is still
                  // pushed, so the other cups keep their positions in the list.
                  for (const auto& cup : d.listCoffeeLogic)
                    cups.push_back(LuaObject::Of(dynamic_cast<engine::Component*>(cup.get())));
                  return cups;
                })
      .Property("MaxCarryCoffeeCount", &PlayerEntityData::MaxCarryCoffeeCount)
      .Property("tsItemRendererAttach", &PlayerEntityData::tsItemRendererAttach)
      .Property("tsCoffeePlate", &PlayerEntityData::tsCoffeePlate)
      .Property("bCanResetItemFurrthestPosCd", &PlayerEntityData::bCanResetItemFurrthestPosCd)
      .Property("norItemFlySpeed", &PlayerEntityData::norItemFlySpeed)
      .Property("advItemFlySpeed", &PlayerEntityData::advItemFlySpeed)
      .Property("moneyItemFlySpeed", &PlayerEntityData::moneyItemFlySpeed);

  // The names come from the protobuf descriptor, so a value added to ItemType in the schema shows
  // up here without an edit. PopPlayerItem still checks against kItemTypeCount.
  AddProtoEnum(binding, "ItemType", ConfigPB::ItemType_descriptor());
  // A record a script took off a stack, owned by the script until it hands it over.
  LuaClass<ScriptItemRecord>(binding, "AreaItemRenderData")
      .ReadOnly("itemType",
                [](ScriptItemRecord& r) { return static_cast<int>(r.Record().itemType); })
      .ReadOnly("renderIndex", [](ScriptItemRecord& r) { return r.Record().renderIndex; })
      .ReadOnly("currPosRot", [](ScriptItemRecord& r) { return r.Record().currPosRot; });

  using Player = PlayerEntityLogic;
  // The PlayerEntityData field reads nil while HasData is false, so scripts should test it before
  // use. Once present, it is a handle into the player, tied to the player's life and not a copy.
  LuaClass<Player>(binding, "PlayerEntityLogic")
      .Base<EntityLogic>()
      .AsComponent()
      .ReadOnly(
          "PlayerEntityData",
          [](Player& p) { return p.HasData() ? LuaObject::PartOf(&p.Data(), p) : LuaObject(); })
      .ReadOnly("Animator", [](Player& p) { return p.Animator; })
      .Property("InGuide", &Player::InGuide)
      .Method("RefreshMoveDir",
              [](Player& p, engine::Vector2 dir, std::optional<bool> force) {
                // Both force flags, here and in StopMove, are optional and count as false when
                // left out.
                p.RefreshMoveDir(dir, force.value_or(false));
              })
      .Method("StopMove",
              [](Player& p, std::optional<bool> force) { p.StopMove(force.value_or(false)); })
      .Method("RefreshPos", &Player::RefreshPos)
      .Method("IsMoving", &Player::IsMoving)
      .Method("CheckAddItemRenderData", &Player::CheckAddItemRenderData)
      .Method("CheckMax", &Player::CheckMax)
      .Method("GetItemRenderDataCount", &Player::GetItemRenderDataCount)
      .Method("AddOverflowMoney", &Player::AddOverflowMoney)
      .Method("PopAreaItemRenderData", &PopPlayerItem)
      .Method("AddItemRenderData", &AddPlayerItem)
      .Method("CheckAddCoffee", &Player::CheckAddCoffee)
      .Method("CheckGiveCoffee", &Player::CheckGiveCoffee)
      // A cup (the coffee machine's) and a maker staff member, as the scene objects they are.
      .Method("AddCoffee",
              [](Player& p, engine::Component* cup) {
                // dynamic_cast of a null pointer gives null, so a nil argument and a component
                // that is not a cup both end in the same error, and AddCoffee gets a real cup.
                auto* asCup = dynamic_cast<IPlayerCoffeeCup*>(cup);
                if (asCup == nullptr) throw std::invalid_argument("a coffee cup expected");
                p.AddCoffee(asCup);
              })
      .Method("GiveCoffee",
              [](Player& p, engine::Component* staff) {
                // Works like AddCoffee: the interface is looked up on the component, and nil or
                // another kind of component is refused.
                auto* drinker = dynamic_cast<IPlayerCoffeeDrinker*>(staff);
                if (drinker == nullptr)
                  throw std::invalid_argument("a staff member who drinks coffee expected");
                p.GiveCoffee(drinker);
              })
      .Method("RefreshCoffeeAndItemAttach", &Player::RefreshCoffeeAndItemAttach)
      .Method("CheckShowCapacityMax", &Player::CheckShowCapacityMax)
      .Method("CheckHideCapacityMax", &Player::CheckHideCapacityMax);

  LuaClass<GamePlayMgr>(binding, "GamePlayMgr")
      .StaticReadOnly("Instance", [] { return GamePlayMgr::Instance(); })
      .Method("Init", &GamePlayMgr::Init)
      .Method("UnInit", &GamePlayMgr::UnInit)
      .Method("Update", &GamePlayMgr::Update)
      .Method("RefreshPlayerMoveDir", &GamePlayMgr::RefreshPlayerMoveDir)
      .Method("StopPlayerMove", &GamePlayMgr::StopPlayerMove)
      .Method("RefreshPlayerPos", &GamePlayMgr::RefreshPlayerPos)
      .ReadOnly("PlayerEntityLogic", &GamePlayMgr::GetPlayerEntityLogic);

  // HandleRange and DeadZone each name both a getter and a setter in C++. The lambdas choose the
  // overload by how they call it, where a bare member pointer would be ambiguous.
  LuaClass<JoyStick>(binding, "JoyStick")
      .Base<engine::Component>()
      .AsComponent()
      .ReadOnly("Direction", &JoyStick::Direction)
      .Property(
          "HandleRange", [](JoyStick& j) { return j.HandleRange(); },
          [](JoyStick& j, float v) { j.HandleRange(v); })
      .Property(
          "DeadZone", [](JoyStick& j) { return j.DeadZone(); },
          [](JoyStick& j, float v) { j.DeadZone(v); })
      .Method("OnPointerDown", &JoyStick::OnPointerDown)
      .Method("OnDrag", &JoyStick::OnDrag)
      .Method("OnPointerUp", &JoyStick::OnPointerUp)
      .Property(
          "OnTouch", [](JoyStick& j) { return j.OnTouch; },
          [](JoyStick& j, engine::LuaFunction fn) {
            // Assigning nil clears the handler. Wrapping an empty function instead would leave
            // OnTouch looking set and calling nothing. Otherwise the lambda holds its own copy of
            // the LuaFunction, and a new assignment replaces the previous handler instead of
            // adding to it.
            if (!fn)
              j.OnTouch = nullptr;
            else
              j.OnTouch = [fn](engine::Vector2 dir) { fn(dir); };
          })
      .Property(
          "OnStopTouch", [](JoyStick& j) { return j.OnStopTouch; },
          [](JoyStick& j, engine::LuaFunction fn) {
            // Follows the same rule as OnTouch, but the script function is called without
            // arguments.
            if (!fn)
              j.OnStopTouch = nullptr;
            else
              j.OnStopTouch = [fn] { fn(); };
          });
}

// Both events are made with Create and then filled through their properties. EventId is read
// through a function, so scripts see the class's current value.
void RegisterEvents(engine::LuaBinding& binding) {
  LuaClass<PlayerEntityViewAreaRefreshEvent>(binding, "PlayerEntityViewAreaRefreshEvent")
      .Base<engine::GameEventArgs>()
      .StaticReadOnly("EventId", [] { return PlayerEntityViewAreaRefreshEvent::EventId; })
      .Static("Create", [] { return PlayerEntityViewAreaRefreshEvent::Create(); })
      .Property("areaIndex", &PlayerEntityViewAreaRefreshEvent::areaIndex);
  LuaClass<GameCommonEvent>(binding, "GameCommonEvent")
      .Base<engine::GameEventArgs>()
      .StaticReadOnly("EventId", [] { return GameCommonEvent::EventId; })
      .Static("Create",
              [](std::optional<std::string> name) {
                // A missing name becomes an empty text; the script can still set EventName
                // afterwards.
                return GameCommonEvent::Create(name.value_or(""));
              })
      .Property("EventName", &GameCommonEvent::EventName);
}

}  // namespace

// Runs the steps of this subsystem in order. RegisterMarks comes before RegisterPlayer because
// PlayerEntityLogic names EntityLogic as its base; keep a base ahead of the classes built on it
// when adding more.
void RegisterMap(engine::LuaBinding& binding) {
  RegisterEnums(binding);
  RegisterMarks(binding);
  RegisterMapManagers(binding);
  RegisterPlayer(binding);
  RegisterEvents(binding);
}

}  // namespace game::luabind
