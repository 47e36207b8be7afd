#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/framework/Routine.h"
#include "engine/script/LuaRef.h"
#include "engine/script/LuaValue.h"
#include "game/ui/UGuiForm.h"
#include "game/ui/UIMemberToObj.h"
#include "game/ui/show_msg_userdata.h"

namespace engine {
class Asset;
class LuaState;
}  // namespace engine

namespace game {

// The form of every screen: its behaviour is the script at luaPath, run in an environment of
// its own whose missing names fall back to the script host's globals. The script finds `self`
// (this form), its single members by name and its member groups as tables, and may define
//   init(userData)           once, right after the script ran
//   onOpen(userData)         on every open, once the script has run
//   on_show_ani_complete()   when the "Show" state has played
//   update()                 every form update
//   onClose()                when the form closes
// A script error is logged once with the chunk and line; the form and the game go on (a
// failing `update` is not called again).
//
// Layout fields: "luaPath" (script asset path, required), "arrUiMemberToObj" and
// "arrCombiMemberToObj" (see UIMemberToObj), and UGuiForm's.
class UGuiFormLua : public UGuiForm {
 public:
  static constexpr int DepthFactor_group = 1000;
  static constexpr int DepthFactor_form = 100;

  std::string luaPath;
  bool luaLoaded = false;
  std::vector<UIMemberToObj> arrUiMemberToObj;
  std::vector<UICombiMemberToObj> arrCombiMemberToObj;
  engine::LuaRef luaOnShowAniComplete;
  engine::LuaRef luaUpdate;
  engine::LuaRef luaOnClose;
  engine::LuaRef scriptEnv;
  std::any userData;
  int ruleDepth_Last = 0;
  bool isDone_OnDepthChanged = false;

  UGuiFormLua();
  ~UGuiFormLua() override;

  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;
  void OnDestroy() override;

  // Plays "Hide", then the form manager closes the form.
  void CloseUIForm();

  // Script side: a per-frame routine of this form (stopped when the form closes).
  void StartRoutine(engine::Routine routine);

  void OnLuaLoadComplete(const std::string& assetName, const engine::Asset* asset, float duration);

  // The script host goes: every form drops its script values (their state goes with it).
  static void ReleaseScripts();

 private:
  engine::Routine OpenWhenLoaded();
  void BindMembers(engine::LuaState& lua);
  bool PushMember(engine::LuaState& lua, const engine::LuaRef& table, const UIMemberToObj& m);
  engine::LuaValue ScriptUserData(const std::any& data);
  // Calls a script function; an error is logged and returned as false.
  bool CallScript(const engine::LuaRef& function, const engine::LuaValue& argument,
                  std::string_view what, bool withArgument);
  void DropScript();

  show_msg_userdata m_msgData;  // a stable copy of a toast's user data for the script
  bool m_loadRequested = false;
};

}  // namespace game
