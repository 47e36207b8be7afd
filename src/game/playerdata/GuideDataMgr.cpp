#include "game/playerdata/GuideDataMgr.h"

#include <algorithm>

namespace game {

GuideDataMgr::GuideDataMgr(Msg::GuideData& guideData) : m_guideData(guideData) {}

bool GuideDataMgr::IsFinishGuide(Msg::GuideType guideType) const {
  const auto& list = m_guideData.listfinishguide();
  return std::find(list.begin(), list.end(), static_cast<int>(guideType)) != list.end();
}

void GuideDataMgr::FinishGuideType(Msg::GuideType guideType) {
  m_guideData.add_listfinishguide(guideType);
  m_bDirty = true;
}

void GuideDataMgr::ClearGuideData() {
  m_guideData.clear_listfinishguide();
  m_bDirty = true;
  m_bNowSave = true;
}

}  // namespace game
