/*
 * Shows frame statistics and offers cheats that act directly on the game's singletons. Draw reads
 * those singletons anew on each visible frame, so the panel also works before player data exists
 * and then leaves out the gold rows. UnlockAll can be called without the panel.
 */
#include "apps/window/GmPanel.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"
#include "game/datatable/DTAreaPos.h"
#include "game/map/MapEntityMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "render_gl/GlRenderBackend.h"

namespace apps {

int GmPanel::UnlockAll() {
  game::MapEntityMgr* map = game::MapEntityMgr::Instance();
  const game::DTAreaPos* positions = game::DTAreaPos::Instance();
  if (!map || !positions) return 0;
  std::vector<int> ids;
  int lastArea = 0;
  // Free positions still count towards lastArea, so an area holding nothing else is opened too.
  for (const auto& [id, row] : positions->dicAreaPos()) {
    // Free positions are open from the start, without a record.
    if (row->unlockcost_size() >= 2) ids.push_back(id);
    lastArea = std::max(lastArea, row->areaid());
  }
  std::sort(ids.begin(), ids.end());  // dependencies open in id order
  // Areas are opened before the positions, each in its plain and its adv form. Those already
  // recorded are skipped, which makes a second call harmless.
  for (int area = 0; area <= lastArea; ++area) {
    for (bool adv : {false, true}) {
      if (map->PosUnlock().IsUnlockArea(area, adv)) continue;
      map->PosUnlock().UnlockArea(area, adv);
      map->UnlockArea(area, adv);
    }
  }
  // Counts positions only; opened areas do not add to the result.
  int unlocked = 0;
  for (int id : ids) {
    if (map->PosUnlock().PosIsUnlock(id)) continue;
    map->PosUnlock().UnlockPos(id);
    map->UnLockPos(id);
    ++unlocked;
  }
  return unlocked;
}

void GmPanel::Draw(const engine::GlRenderBackend& backend, float frameSeconds) {
  // A moving average that takes a tenth of each new frame: from 16 ms, one 36 ms frame moves it to
  // 18 ms. It runs before the visibility check, so the value is already settled when the panel is
  // opened.
  m_averageMs += (frameSeconds * 1000.0f - m_averageMs) * 0.1f;
  if (!visible) return;
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  // ImGui needs End even when Begin returns false for a collapsed window.
  if (!ImGui::Begin("GM", &visible, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::End();
    return;
  }
  const auto& stats = backend.lastFrameStats();
  ImGui::Text("frame %.2f ms (%.0f fps)", m_averageMs, m_averageMs > 0 ? 1000.0f / m_averageMs : 0);
  ImGui::Text("draw calls %d (items %d, scene %d)", stats.drawCalls(), stats.instancedDraws,
              stats.sceneDraws);
  if (game::PlayerDataMgr* data = game::PlayerDataMgr::Instance()) {
    ImGui::Text("gold %d", data->NormalDataMgr().GetGold());
    if (ImGui::Button("+1000 gold")) data->NormalDataMgr().AddGold(1000);
    ImGui::SameLine();
    if (ImGui::Button("+100000 gold")) data->NormalDataMgr().AddGold(100000);
  }
  if (ImGui::Button("unlock all")) UnlockAll();
  float scale = engine::Time::timeScale();
  if (ImGui::SliderFloat("time scale", &scale, 0.0f, 10.0f, "%.1f"))
    engine::Time::setTimeScale(scale);
  ImGui::End();
}

}  // namespace apps
