/*
 * Drives a screen from a script. OnInit asks the script host for the chunk at luaPath,
 * OnLuaLoadComplete runs it in a new environment and keeps its hooks, and update, close and the
 * end of "Show" call those hooks. The load may finish after the open, so OnOpen starts a routine
 * that waits for luaLoaded before it calls onOpen. Load and animation callbacks hold an ObjectRef,
 * as the form may be gone when they run. Script values must be dropped before the host goes, hence
 * the list of live forms.
 */
#include "game/ui/UGuiFormLua.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/framework/Asset.h"
#include "engine/framework/BytesAsset.h"
#include "engine/framework/Routines.h"
#include "engine/scene/GameObject.h"
#include "engine/script/LuaState.h"
#include "engine/ui/Canvas.h"
#include "game/lua/LuaComponent.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIScriptBindings.h"

namespace game {
namespace {

// Every live form with a script, so that they can drop their script values before the host.
std::vector<UGuiFormLua*>& LiveForms() {
  // Built on the first call, so the list exists before the first form adds itself.
  static std::vector<UGuiFormLua*> forms;
  return forms;
}

engine::LuaState* HostState() {
  LuaComponent* host = GameEntry::Lua();
  return host != nullptr ? &host->GlobalLuaEnv() : nullptr;
}

// Every canvas under the form, inactive ones included.
void ShiftCanvases(engine::GameObject& root, int shift) {
  // Adding to the order instead of setting it keeps the canvases' distances: 0 and 5 shifted by
  // 2100 become 2100 and 2105.
  for (engine::Canvas* canvas : root.GetComponentsInChildren<engine::Canvas>(true))
    canvas->sortingOrder += shift;
}

}  // namespace

UGuiFormLua::UGuiFormLua() {
  LiveForms().push_back(this);
}

UGuiFormLua::~UGuiFormLua() {
  auto& forms = LiveForms();
  // Without this, ReleaseScripts would walk over a pointer to a destroyed form.
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  DropScript();
}

void UGuiFormLua::ReleaseScripts() {
  for (UGuiFormLua* form : LiveForms()) {
    form->DropScript();
    // An open still waiting in OpenWhenLoaded then goes on waiting, instead of looking for onOpen
    // in an environment that has been dropped.
    form->luaLoaded = false;
  }
}

void UGuiFormLua::DropScript() {
  luaOnShowAniComplete.Reset();
  luaUpdate.Reset();
  luaOnClose.Reset();
  scriptEnv.Reset();
}

// ---- life cycle -------------------------------------------------------------------------------

void UGuiFormLua::OnInit(const std::any& data) {
  UGuiForm::OnInit(data);
  userData = data;
  LuaComponent* host = GameEntry::Lua();
  if (host == nullptr) {
    engine::Log::Error("UGuiFormLua {}: there is no script host to load {}", UIFormAssetName(),
                       luaPath);
    return;
  }
  engine::ObjectRef<UGuiFormLua> self(this);
  m_loadRequested = host->LoadLua(
      luaPath,
      [self](const std::string& assetName, const engine::Asset* asset, float duration, void*) {
        if (UGuiFormLua* form = self.get()) form->OnLuaLoadComplete(assetName, asset, duration);
      });
}

void UGuiFormLua::OnLuaLoadComplete(const std::string& assetName, const engine::Asset* asset,
                                    float duration) {
  engine::Log::Info("OnLuaLoadComplete=>{}, duration={}", assetName, duration);
  engine::LuaState* lua = HostState();
  const engine::BytesAsset* bytes = asset != nullptr ? asset->AsBytes() : nullptr;
  if (lua == nullptr || bytes == nullptr) {
    engine::Log::Error("UGuiFormLua {}: {} is not a script", UIFormAssetName(), assetName);
    return;
  }
  DropScript();
  scriptEnv = lua->NewEnvironment();
  // Bound before the chunk runs, so its top-level code can already use `self` and the members.
  BindMembers(*lua);
  const engine::LuaResult ran = lua->Run(bytes->Text(), luaPath, scriptEnv);
  // A failed run does not stop the form: hooks defined before the error are still picked up, and
  // the open goes on.
  if (!ran) engine::Log::Error("Lua error: {}", ran.error);
  // userData is the value from OnInit, or the one from OnOpen if the open came before the load
  // finished.
  if (engine::LuaRef init = lua->GetField(scriptEnv, "init"); init.IsFunction())
    CallScript(init, ScriptUserData(userData), "init", true);
  // Looked up after init, so init may define or replace these three hooks. Later changes to the
  // names in the script are not seen, unlike onOpen, which is looked up on each open.
  luaOnShowAniComplete = lua->GetField(scriptEnv, "on_show_ani_complete");
  luaUpdate = lua->GetField(scriptEnv, "update");
  luaOnClose = lua->GetField(scriptEnv, "onClose");
  // Set last, because it lets OpenWhenLoaded continue; init has therefore run before onOpen.
  luaLoaded = true;
}

void UGuiFormLua::OnOpen(const std::any& data) {
  UGuiForm::OnOpen(data);
  // Kept in the form because the routine may read it some frames later.
  userData = data;
  StartRoutine(OpenWhenLoaded());
}

engine::Routine UGuiFormLua::OpenWhenLoaded() {
  // The lambda and the routine use `this` directly, which relies on OnClose and OnDestroy stopping
  // the form's routines.
  co_await engine::WaitUntil{[this] { return luaLoaded; }};
  if (engine::LuaState* lua = HostState()) {
    if (engine::LuaRef onOpen = lua->GetField(scriptEnv, "onOpen"); onOpen.IsFunction())
      CallScript(onOpen, ScriptUserData(userData), "onOpen", true);
  }
  if (!Available()) co_return;  // the script closed the form
  engine::ObjectRef<UGuiFormLua> self(this);
  PlayState("Show", [self] {
    UGuiFormLua* form = self.get();
    if (form != nullptr && form->luaOnShowAniComplete.IsFunction())
      form->CallScript(form->luaOnShowAniComplete, {}, "on_show_ani_complete", false);
  });
}

void UGuiFormLua::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
  // Dropping the hook keeps one error from being logged again every frame. CallScript also returns
  // false when there is no script host, so the hook goes then too.
  if (luaUpdate.IsFunction() && !CallScript(luaUpdate, {}, "update", false)) luaUpdate.Reset();
}

void UGuiFormLua::OnClose(bool isShutdown, const std::any& data) {
  // Stopped first, so an open still waiting for its script cannot call onOpen or play "Show" on a
  // closed form. The hooks and luaLoaded stay, so opening the form again needs no new load.
  if (engine::Routines* routines = GameEntry::Services().routines) routines->StopAll(this);
  UGuiForm::OnClose(isShutdown, data);
  if (luaOnClose.IsFunction()) CallScript(luaOnClose, {}, "onClose", false);
}

void UGuiFormLua::OnDestroy() {
  if (engine::Routines* routines = GameEntry::Services().routines) routines->StopAll(this);
  DropScript();
  UGuiForm::OnDestroy();
}

void UGuiFormLua::CloseUIForm() {
  if (!Available()) return;
  engine::ObjectRef<UGuiFormLua> self(this);
  PlayState("Hide", [self] {
    // Checked again because the form may have been closed or destroyed while "Hide" played.
    if (UGuiFormLua* form = self.get(); form != nullptr && form->Available()) form->Close();
  });
}

void UGuiFormLua::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
  // Group 2, depth 1 gives 2 * 1000 + 1 * 100 = 2100, and the first call adds all of it to the
  // authored orders. A later move to depth 3 gives 2300 and adds only the difference of 200, so a
  // canvas authored at 5 goes to 2105 and then 2305.
  const int base = uiGroupDepth * DepthFactor_group + depthInUIGroup * DepthFactor_form;
  const int shift = isDone_OnDepthChanged ? base - ruleDepth_Last : base;
  ruleDepth_Last = base;
  isDone_OnDepthChanged = true;
  UGuiForm::OnDepthChanged(uiGroupDepth, depthInUIGroup);
  if (shift != 0) ShiftCanvases(*gameObject(), shift);
}

// ---- script plumbing -------------------------------------------------------------------------

void UGuiFormLua::StartRoutine(engine::Routine routine) {
  if (engine::Routines* routines = GameEntry::Services().routines)
    routines->Start(this, std::move(routine));
}

bool UGuiFormLua::CallScript(const engine::LuaRef& function, const engine::LuaValue& argument,
                             std::string_view what, bool withArgument) {
  engine::LuaState* lua = HostState();
  if (lua == nullptr) return false;
  const engine::LuaResult result =
      withArgument ? lua->Call(function, {argument}) : lua->Call(function, {});
  if (result) return true;
  engine::Log::Error("Lua error in {} ({}): {}", luaPath, what, result.error);
  return false;
}

engine::LuaValue UGuiFormLua::ScriptUserData(const std::any& data) {
  // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches
  // exact types only: a double or a const char* falls through to the empty value at the end.
  if (const int* i = std::any_cast<int>(&data)) return static_cast<int64_t>(*i);
  if (const float* f = std::any_cast<float>(&data)) return static_cast<double>(*f);
  if (const std::string* s = std::any_cast<std::string>(&data)) return *s;
  if (const show_msg_userdata* msg = std::any_cast<show_msg_userdata>(&data)) {
    // The script gets a pointer into this member, so it must live as long as the form. The next
    // message overwrites it, and an object the script kept then shows the new one.
    m_msgData = *msg;
    return engine::LuaObject::PartOf(&m_msgData, *this);
  }
  return {};
}

void UGuiFormLua::BindMembers(engine::LuaState& lua) {
  lua.SetField(scriptEnv, "self", engine::LuaObject::Of(this));
  // A member that fails to bind is logged and skipped; the others are still bound.
  for (const UIMemberToObj& member : arrUiMemberToObj) PushMember(lua, scriptEnv, member);
  for (const UICombiMemberToObj& group : arrCombiMemberToObj) {
    engine::LuaRef table = lua.NewTable();
    for (const UIMemberToObj& member : group.arrMember) PushMember(lua, table, member);
    lua.SetField(scriptEnv, group.combiName, table);
  }
}

bool UGuiFormLua::PushMember(engine::LuaState& lua, const engine::LuaRef& table,
                             const UIMemberToObj& member) {
  const engine::LuaObject object =
      UIScriptBindings::MemberObject(member.uiObj.get(), member.uiType);
  if (object.pointer == nullptr) {
    engine::Log::Error("UGuiFormLua {}: member '{}' has no {} to bind", UIFormAssetName(),
                       member.uiNmae, member.uiType.empty() ? "object" : member.uiType);
    return false;
  }
  lua.SetField(table, member.uiNmae, engine::LuaValue{object});
  return true;
}

}  // namespace game
