/*
 * Owns one pooled item record on behalf of a script, together with the renderers its drawn item
 * lives in, until TakeFor passes the record on or the destructor disposes of both.
 */
#include "game/lua/ScriptItemRecord.h"

#include <stdexcept>

#include "engine/framework/ReferencePool.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/MapItemRendererMgr.h"

namespace game {

ScriptItemRecord::ScriptItemRecord(AreaItemRenderData* record, int area)
    : m_record(record), m_area(area), m_renderers(MapItemRendererMgr::Instance()) {}

ScriptItemRecord::~ScriptItemRecord() {
  // Null after TakeFor, so a record handed over is not released a second time.
  if (m_record == nullptr) return;
  // DelItemRenderer needs the item type and render index, so it runs before the record returns to
  // the pool.
  if (m_renderers) m_renderers->DelItemRenderer(m_area, m_record->itemType, m_record->renderIndex);
  engine::ReferencePool::Release(m_record);
}

const AreaItemRenderData& ScriptItemRecord::Record() const {
  if (m_record == nullptr)
    throw std::logic_error("this AreaItemRenderData was already handed over");
  return *m_record;
}

AreaItemRenderData* ScriptItemRecord::TakeFor(int area) {
  AreaItemRenderData* record = m_record;
  if (record == nullptr) return nullptr;
  MapItemRendererMgr* current = MapItemRendererMgr::Instance();
  if (area != m_area || m_renderers.get() != current) {
    if (m_renderers) m_renderers->DelItemRenderer(m_area, record->itemType, record->renderIndex);
    // The old index belongs to the old renderer, so the record gets a new one, or 0 without
    // current renderers.
    record->renderIndex =
        current ? current->AddItemRenderer(area, record->itemType, record->currPosRot) : 0;
  }
  m_record = nullptr;
  m_renderers = nullptr;
  return record;
}

}  // namespace game
