// What scripts read of the running map: the black copies of the locked positions and the
// instanced item renderers.
#include <gtest/gtest.h>

#include <string>

#include "FormsWorld.h"
#include "engine/render/Material.h"
#include "engine/script/LuaState.h"
#include "game/lua/LuaComponent.h"
#include "game/map/MapEntityMgr.h"
#include "game/player/AreaItemRenderer.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/procedure/GameEntry.h"

using uitest::FormsWorld;

namespace {

using engine::LuaValue;

// The code is wrapped in a function that is called at once, so it may declare locals and must use
// return to give a value. The value comes back through the global "result", which the next call
// overwrites. A script error fails the test but does not stop it.
LuaValue Eval(const std::string& code) {
  engine::LuaState& lua = game::GameEntry::Lua()->GlobalLuaEnv();
  const engine::LuaResult run = lua.Run("result = (function() " + code + " end)()", "view.lua");
  EXPECT_TRUE(run.ok) << code << ": " << run.error;
  return lua.GetGlobal("result");
}

TEST(ScriptMapView, BlackCopiesAndItemRenderersAsTheGameHasThem) {
  // Never read afterwards, but it has to stay alive: its constructor launches the game that fills
  // the managers used below.
  FormsWorld world;
  const game::MapEntityMgr* map = game::MapEntityMgr::Instance();
  ASSERT_NE(map, nullptr);
  const auto& copies = map->dicBlackMaterial();
  ASSERT_FALSE(copies.empty()) << "locked positions show black silhouettes";
  int64_t count = 0;
  for (const auto& [id, copy] : copies) {
    ++count;
    const std::string entry = "MapEntityMgr.Instance.DicMaterial[" + std::to_string(id) + "]";
    // Equal instance ids show that the script reaches the very same material, not another one that
    // looks alike.
    EXPECT_EQ(Eval("return " + entry + ".instanceId"), LuaValue(int64_t{copy->instanceId()}));
    EXPECT_EQ(Eval("return " + entry + ".color.r + " + entry + ".color.g"), LuaValue(0.0));
  }
  // The table is keyed by position id, so its entries are counted with pairs; the length operator
  // is reliable just for keys running from 1 without gaps.
  EXPECT_EQ(Eval("local n = 0 for _ in pairs(MapEntityMgr.Instance.DicMaterial) do n = n + 1 "
                 "end return n"),
            LuaValue(count));

  const game::MapItemRendererMgr* renderers = game::MapItemRendererMgr::Instance();
  ASSERT_NE(renderers, nullptr);
  ASSERT_FALSE(renderers->areaItemRenderers.empty());
  EXPECT_EQ(Eval("return #MapItemRendererMgr.Instance.areaItemRenderers"),
            LuaValue(static_cast<int64_t>(renderers->areaItemRenderers.size())));
  for (size_t i = 0; i < renderers->areaItemRenderers.size(); ++i) {
    // Script lists start at 1, so the renderer at index 0 here is entry 1 there.
    const std::string entry =
        "MapItemRendererMgr.Instance.areaItemRenderers[" + std::to_string(i + 1) + "]";
    EXPECT_EQ(Eval("return " + entry + ".ItemCount"),
              LuaValue(int64_t{renderers->areaItemRenderers[i]->ItemCount()}));
    EXPECT_EQ(Eval("return " + entry + ".label"),
              LuaValue(renderers->areaItemRenderers[i]->label()));
  }
}

}  // namespace
