// Answers of the game service as the game reads them. The backend client hands every answer's
// text to its caller unparsed; the one the game itself parses is the version check, read by
// the launch procedure (intervals, the A/B group and the language it selects). The first byte
// picks whether the device has started before; the rest is the answer's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/framework/Localization.h"
#include "game/backend/Globe.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ProcedureLaunch.h"
#include "support/FuzzSupport.h"

namespace {

using World = fuzzsupport::DeviceWorld;

World& TheWorld() {
  static World* world = new World;  // lives for the process, like the game's
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  (void)TheWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  World& world = TheWorld();
  game::Globe::Reset();
  const int before = game::Globe::AdOut_Interval_Curr;
  if (data[0] & 1)
    world.settings.SetString(game::Globe::kFirstAppStartKey, "1734000000");
  else
    world.settings.RemoveSetting(game::Globe::kFirstAppStartKey);
  engine::Localization::SetCurrLanguage(engine::Language::French);

  game::ProcedureLaunch launch;
  launch.OnCheckVersion(true, std::string(fuzzsupport::AsText(data + 1, size - 1)));
  if (launch.isWait_CheckVersion) fuzzsupport::Fail("the launch still waits after an answer");
  // An answer that breaks off half-way keeps the interval in force; a whole one picks one.
  const int now = game::Globe::AdOut_Interval_Curr;
  if (now != before && now != game::Globe::AdOut_Interval &&
      now != game::Globe::AdOut_Interval_NewUser)
    fuzzsupport::Fail("the interval in force is none the answer or the device had");

  world.kv.DeleteKey(game::ProcedureLaunch::kAbTestLocalKey);
  return 0;
}
