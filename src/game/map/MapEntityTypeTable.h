#pragma once

#include <any>
#include <array>
#include <memory>
#include <string>

#include "PbDataTable.pb.h"
#include "engine/framework/EntityManager.h"
#include "game/map/EntityType.h"
#include "game/map/MapEntityDataBase.h"

namespace game {

class MapEntityMark;

// Which record and which logic each EntityType shows: one entry per type. A workstation
// registers its pair once at start-up (before the map is built):
//
//   MapEntityTypeTable::Register<ItemHandlerData, ItemHandlerLogic>(EntityType::ItemHandler);
//
// The data class is built as TData(entityId, assetPath, mark, row). Types without an entry
// show PlaceholderEntityLogic on a plain MapEntityDataBase; view-only types (SmallAreaUnlock,
// BigAreaUnlock, SecurityGuard, Leader) show no entity at all.
class MapEntityTypeTable {
 public:
  using MakeData = std::shared_ptr<MapEntityDataBase> (*)(int entityId, const std::string& asset,
                                                          MapEntityMark* mark,
                                                          const ConfigPB::AreaPos* row);
  using Show = void (*)(engine::EntityManager& entities, int entityId, const std::string& asset,
                        const std::string& group, int priority, std::any userData);

  struct Entry {
    MakeData makeData = nullptr;
    Show show = nullptr;
    bool registered = false;  // false: the placeholder pair
  };

  template <typename TData, typename TLogic>
  static void Register(EntityType type) {
    Entry& e = Slot(type);
    e.makeData = [](int id, const std::string& asset, MapEntityMark* mark,
                    const ConfigPB::AreaPos* row) -> std::shared_ptr<MapEntityDataBase> {
      return std::make_shared<TData>(id, asset, mark, row);
    };
    e.show = [](engine::EntityManager& entities, int id, const std::string& asset,
                const std::string& group, int priority, std::any userData) {
      entities.ShowEntity<TLogic>(id, asset, group, priority, std::move(userData));
    };
    e.registered = true;
  }
  // Back to the placeholder pair (tests).
  static void Unregister(EntityType type);

  // True for the types that have only their view on the map.
  static bool IsViewOnly(EntityType type);
  static bool IsRegistered(EntityType type);
  // The entry for the type (the placeholder pair when nothing is registered).
  static const Entry& Get(EntityType type);

 private:
  static Entry& Slot(EntityType type);
  static std::array<Entry, kEntityTypeCount>& Table();
};

}  // namespace game
