#pragma once

// A save record whose tutorial is finished, for tests of a fresh game that walk the character
// or read the screen themselves: on a truly fresh save the first guide takes the character and
// the camera and shows its tips.

#include <string>

#include "PlayerData.pb.h"
#include "engine/framework/KeyValueStore.h"
#include "game/playerdata/Base64.h"
#include "game/playerdata/PlayerDataMgr.h"

namespace testsupport {

inline std::string TutorialDoneRecordText() {
  Msg::PlayerData record;
  for (int guide = Msg::NewBie; guide < Msg::Max; ++guide)
    record.mutable_guidedata()->add_listfinishguide(static_cast<Msg::GuideType>(guide));
  return game::Base64::Encode(record.SerializeAsString());
}

// Puts that record in `store` before the game loads its save.
inline void StoreTutorialDoneRecord(engine::KeyValueStore& store) {
  store.SetString(game::PlayerDataMgr::kPlayerDataKey, TutorialDoneRecordText());
}

}  // namespace testsupport
