#pragma once

namespace game {

class EntityLogic;

// Entity helpers shared by the map, the staff and the effects.
class EntityExtension {
 public:
  // -1, -2, -3, ... for as long as the program runs.
  static int GenerateSerialId() { return --s_SerialId; }
  // Hides the entity through the framework's entity manager.
  static void HideEntity(EntityLogic* entity);

 private:
  static inline int s_SerialId = 0;
};

}  // namespace game
