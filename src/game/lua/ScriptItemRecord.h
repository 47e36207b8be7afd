#pragma once

#include "engine/scene/ObjectRef.h"

namespace game {

class AreaItemRenderData;
class MapItemRendererMgr;

// An item record a script took off a stack (PlayerEntityLogic:PopAreaItemRenderData). While
// the script holds it, this object is the record's only owner: no stack walks it and its drawn
// item stays where it was. Handing it to a holder (Take) moves ownership back to the game and
// leaves this object empty; an object dropped while still holding its record destroys the item
// as a stack does (drawn item removed from its renderer, record back to the pool).
class ScriptItemRecord {
 public:
  // Takes `record`, drawn in the renderer of `area` of the current item renderers.
  ScriptItemRecord(AreaItemRenderData* record, int area);
  ~ScriptItemRecord();
  ScriptItemRecord(const ScriptItemRecord&) = delete;
  ScriptItemRecord& operator=(const ScriptItemRecord&) = delete;

  bool Held() const { return m_record != nullptr; }
  // The held record; throws std::logic_error once it has been handed over.
  const AreaItemRenderData& Record() const;
  // Gives the record up for a holder of `area`: an item drawn in another area's renderer (or in
  // renderers since replaced) is moved to that area's renderer first. Null when already handed
  // over.
  AreaItemRenderData* TakeFor(int area);

 private:
  AreaItemRenderData* m_record;
  int m_area;
  // The renderers the drawn item lives in; once they are gone its handle means nothing.
  engine::ObjectRef<MapItemRendererMgr> m_renderers;
};

}  // namespace game
