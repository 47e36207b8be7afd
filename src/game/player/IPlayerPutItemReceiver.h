#pragma once

#include "PbDataTable.pb.h"

namespace game {

class AreaItemRenderData;

// What a drop volume hands the player's items to: an advanced machine (takes normal items into
// its input) or an item handler (takes its cost item type into its input column). A component on
// the drop volume's own object implements it (its own object only, so that a workstation's
// pick-up volume never takes the player's items).
class IPlayerPutItemReceiver {
 public:
  virtual ~IPlayerPutItemReceiver() = default;
  // The item type this receiver takes from the player.
  virtual ConfigPB::ItemType PlayerPutItemType() const = 0;
  // Takes ownership of the record, already popped from the player's stack (an advanced machine
  // calls its PushInItemRenderData, an item handler PushItemRenderData(record, true)).
  virtual void PushPlayerItem(AreaItemRenderData* record) = 0;
};

}  // namespace game
