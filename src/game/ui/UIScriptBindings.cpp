#include "game/ui/UIScriptBindings.h"

#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/Routines.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/LuaClass.h"
#include "engine/script/LuaState.h"
#include "engine/script/LuaThunk.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIManager.h"
#include "game/ads/AdMgr.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DataTableComponent.h"
#include "game/lua/LuaComponent.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/JoyStick.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/GameHireEvent.h"
#include "game/ui/HelperUpgrades.h"
#include "game/ui/Minimap.h"
#include "game/ui/MinimapCamera.h"
#include "game/ui/NoAdsPurchase.h"
#include "game/ui/UGuiFormLua.h"
#include "game/ui/UIExtension.h"
#include "game/ui/show_msg_userdata.h"

namespace game {
namespace {

using engine::LuaBinding;
using engine::LuaClass;
using engine::LuaObject;
using engine::LuaValue;

// A bound function that reads its own arguments (a script function among them).
class RawThunk final : public engine::LuaThunk {
 public:
  using Fn = std::function<int(lua_State*, LuaBinding&, const std::string& name)>;
  RawThunk(LuaBinding& binding, std::string name, Fn fn)
      : LuaThunk(binding, std::move(name)), m_fn(std::move(fn)) {}
  int Invoke(lua_State* L) override { return m_fn(L, Binding(), Name()); }

 private:
  Fn m_fn;
};

struct Kept {
  engine::LuaRef function;
};

std::unordered_map<uint64_t, Kept>& KeptFunctions() {
  static std::unordered_map<uint64_t, Kept> kept;
  return kept;
}
uint64_t g_nextCallback = 1;

// The function at `index` as a kept reference (empty when it is not a function).
engine::LuaRef FunctionAt(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TFUNCTION) return {};
  lua_pushvalue(L, index);
  return engine::LuaRef::PopFrom(L);
}

int Fail(LuaBinding& binding, const std::string& name, const std::string& why) {
  binding.SetError("bad argument to '" + name + "' (" + why + ")");
  return -1;
}

// obj:Method(target, function): `T` the object, `A` the argument's class.
template <typename T, typename A>
void AddCallbackMethod(LuaBinding& binding, const char* className, const char* method,
                       std::function<bool(T&, A*, engine::LuaRef)> fn) {
  const std::string name = std::string(className) + "." + method;
  engine::LuaClassInfo& cls = binding.RegisterClass(engine::LuaTypeTag<T>::Get(), className);
  binding.AddMethod(
      cls, method,
      std::make_unique<RawThunk>(
          binding, name, [fn](lua_State* L, LuaBinding& b, const std::string& n) -> int {
            T* self = b.To<T>(L, 1);
            if (self == nullptr) return Fail(b, n, "bad self");
            A* target = b.To<A>(L, 2);
            if (target == nullptr)
              return Fail(b, n, "#1: object expected, got " + b.Describe(L, 2));
            engine::LuaRef function = FunctionAt(L, 3);
            if (!function.Valid()) return Fail(b, n, "#2: function expected");
            b.SetResult(fn(*self, target, std::move(function)));
            return 1;
          }));
}

UGuiFormLua* OwnerForm(engine::Component& c) {
  return c.gameObject()->GetComponentInParent<UGuiFormLua>(true);
}

std::any ToAny(const LuaValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<int>(*i);
  if (const auto* d = std::get_if<double>(&value)) return static_cast<float>(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return {};
}

template <typename T>
LuaObject ComponentOf(engine::GameObject* object) {
  return LuaObject::Of(object->GetComponent<T>());
}

void RegisterWidgets(LuaBinding& b) {
  LuaClass<engine::GameObject>(b, "GameObject")
      .Method("SetActive", &engine::GameObject::SetActive)
      .ReadOnly("activeSelf", [](const engine::GameObject& o) { return o.activeSelf(); })
      .ReadOnly("name", [](const engine::GameObject& o) { return o.name(); });
  LuaClass<engine::Text>(b, "Text")
      .Property(
          "text", [](const engine::Text& t) { return t.text(); },
          [](engine::Text& t, std::string s) { t.SetText(s); })
      .ReadOnly("gameObject", [](const engine::Text& t) { return t.gameObject(); });
  LuaClass<engine::Image>(b, "Image")
      .Property(
          "fillAmount", [](const engine::Image& i) { return i.fillAmount(); },
          [](engine::Image& i, float f) { i.SetFillAmount(f); })
      .Property("sprite", &engine::Image::sprite)
      .ReadOnly("gameObject", [](const engine::Image& i) { return i.gameObject(); });
  LuaClass<engine::Button>(b, "Button")
      .Property(
          "interactable", [](const engine::Button& x) { return x.interactable; },
          [](engine::Button& x, bool on) { x.interactable = on; })
      .Method("Click", &engine::Button::Click)
      .ReadOnly("gameObject", [](const engine::Button& x) { return x.gameObject(); });
  LuaClass<engine::Toggle>(b, "Toggle")
      .Property(
          "isOn", [](const engine::Toggle& t) { return t.isOn(); },
          [](engine::Toggle& t, bool on) { t.SetIsOn(on); })
      .Method("SetIsOnWithoutNotify", &engine::Toggle::SetIsOnWithoutNotify)
      .ReadOnly("gameObject", [](const engine::Toggle& t) { return t.gameObject(); });
  LuaClass<engine::Slider>(b, "Slider")
      .Property(
          "value", [](const engine::Slider& s) { return s.value(); },
          [](engine::Slider& s, float v) { s.SetValue(v); })
      .ReadOnly("gameObject", [](const engine::Slider& s) { return s.gameObject(); });
  LuaClass<engine::CanvasGroup>(b, "CanvasGroup")
      .Property(
          "alpha", [](const engine::CanvasGroup& g) { return g.alpha(); },
          [](engine::CanvasGroup& g, float a) { g.SetAlpha(a); })
      .ReadOnly("gameObject", [](const engine::CanvasGroup& g) { return g.gameObject(); });
  LuaClass<engine::Transform>(b, "Transform")
      .ReadOnly("gameObject", [](const engine::Transform& t) { return t.gameObject(); });
  LuaClass<engine::RectTransform>(b, "RectTransform")
      .ReadOnly("gameObject", [](const engine::RectTransform& r) { return r.gameObject(); });
}

void RegisterForms(LuaBinding& b) {
  LuaClass<UGuiFormLua>(b, "UGuiFormLua")
      .Method("CloseUIForm", &UGuiFormLua::CloseUIForm)
      .ReadOnly("gameObject", [](const UGuiFormLua& f) { return f.gameObject(); })
      .ReadOnly("luaLoaded", [](const UGuiFormLua& f) { return f.luaLoaded; });
  AddCallbackMethod<UGuiFormLua, engine::Button>(
      b, "UGuiFormLua", "AddClick",
      [](UGuiFormLua& form, engine::Button* button, engine::LuaRef fn) {
        return form.AddClick(button, std::move(fn));
      });
  AddCallbackMethod<UGuiFormLua, engine::Toggle>(
      b, "UGuiFormLua", "OnToggle",
      [](UGuiFormLua& form, engine::Toggle* toggle, engine::LuaRef fn) {
        const uint64_t id = UIScriptBindings::KeepCallback(std::move(fn));
        engine::ObjectRef<UGuiFormLua> self(&form);
        toggle->onValueChanged.AddListener([self, id](bool on) {
          if (self) UIScriptBindings::Call(id, {on}, "toggle");
        });
        return true;
      });
  AddCallbackMethod<UGuiFormLua, Minimap>(
      b, "UGuiFormLua", "SetDrag", [](UGuiFormLua& form, Minimap* map, engine::LuaRef fn) {
        const uint64_t id = UIScriptBindings::KeepCallback(std::move(fn));
        engine::ObjectRef<UGuiFormLua> self(&form);
        map->OnLuaDrag = [self, id](const engine::Vector2& step) {
          if (self)
            UIScriptBindings::Call(id, {static_cast<double>(step.x), static_cast<double>(step.y)},
                                   "drag");
        };
        return true;
      });

  LuaClass<JoyStick>(b, "JoyStick")
      .ReadOnly("DirectionX", [](const JoyStick& j) { return j.Direction().x; })
      .ReadOnly("DirectionY", [](const JoyStick& j) { return j.Direction().y; });
  // The stick moves the player character through the play manager, as a finger does.
  LuaClass<UGuiFormLua>(b, "UGuiFormLua").Method("BindJoyStick", [](UGuiFormLua&, JoyStick* stick) {
    if (stick == nullptr) return false;
    stick->OnTouch = [](engine::Vector2 dir) {
      if (GamePlayMgr* play = GamePlayMgr::Instance()) play->RefreshPlayerMoveDir(dir);
    };
    stick->OnStopTouch = [] {
      if (GamePlayMgr* play = GamePlayMgr::Instance()) play->StopPlayerMove();
    };
    return true;
  });

  LuaClass<show_msg_userdata>(b, "show_msg_userdata")
      .Property("msg", &show_msg_userdata::msg)
      .Property("durtion", &show_msg_userdata::durtion);

  LuaClass<HelperUpgrades>(b, "HelperUpgrades")
      .Method("Item",
              [](HelperUpgrades& h, std::string list, int index) -> LuaValue {
                const auto at = [index](const auto& v) -> LuaValue {
                  if (index < 0 || index >= static_cast<int>(v.size())) return {};
                  return LuaObject::Of(v[static_cast<size_t>(index)].get());
                };
                if (list == "LevelPoint0") return at(h.LevelPoint0);
                if (list == "LevelPoint1") return at(h.LevelPoint1);
                if (list == "LevelPoint2") return at(h.LevelPoint2);
                if (list == "MaxLevelIcon") return at(h.MaxLevelIcon);
                if (list == "textGoldUp") return at(h.textGoldUp);
                if (list == "btnGoldUp") return at(h.btnGoldUp);
                if (list == "btnFreeUp") return at(h.btnFreeUp);
                if (list == "imgFreeUp") return at(h.imgFreeUp);
                return {};
              })
      .ReadOnly("blackZheZhao0", [](const HelperUpgrades& h) { return h.blackZheZhao0.get(); })
      .ReadOnly("blackZheZhao1", [](const HelperUpgrades& h) { return h.blackZheZhao1.get(); })
      .ReadOnly("blackZheZhao2", [](const HelperUpgrades& h) { return h.blackZheZhao2.get(); });

  LuaClass<GameHireEvent>(b, "GameHireEvent")
      .ReadOnly("uiForm", [](GameHireEvent& g) { return g.uiForm(); })
      .ReadOnly("btnFreeUp", [](const GameHireEvent& g) { return g.btnFreeUp.get(); })
      .ReadOnly("imgFreeUp", [](const GameHireEvent& g) { return g.imgFreeUp.get(); });

  LuaClass<Minimap>(b, "Minimap")
      .ReadOnly("inputX", [](const Minimap& m) { return m.input.x; })
      .ReadOnly("inputY", [](const Minimap& m) { return m.input.y; });
  LuaClass<MinimapCamera>(b, "MinimapCamera")
      .Method("Move",
              [](MinimapCamera& c, float dx, float dy) {
                c.Move({dx, dy});
              })
      .Method("ScrollTo", &MinimapCamera::ScrollTo)
      .ReadOnly("PosX", &MinimapCamera::PosX)
      .StaticReadOnly("Instance", [] { return MinimapCamera::Instance(); });
}

engine::UIManager* Ui() {
  return GameEntry::Services().ui;
}

void RegisterUIExtension(LuaBinding& b) {
  LuaClass<UIExtension>(b, "UIExtension")
      .Static("OpenUIForm",
              [](std::string name, LuaValue data) -> std::optional<int> {
                if (Ui() == nullptr) return std::nullopt;
                return UIExtension::OpenUIForm(*Ui(), name, ToAny(data));
              })
      .Static("HasShowingUIForm",
              [](std::string group) { return Ui() && UIExtension::HasShowingUIForm(*Ui(), group); })
      .Static("ShowMsg",
              [](std::string msg, LuaValue seconds) -> std::optional<int> {
                if (Ui() == nullptr) return std::nullopt;
                float durtion = 2.0f;
                if (const auto* d = std::get_if<double>(&seconds)) durtion = static_cast<float>(*d);
                if (const auto* i = std::get_if<int64_t>(&seconds))
                  durtion = static_cast<float>(*i);
                return UIExtension::ShowMsg(*Ui(), msg, durtion);
              })
      .Static("ShowGM",
              [] {
                if (Ui()) UIExtension::ShowGM(*Ui());
              })
      .Static("HideGM",
              [] {
                if (Ui()) UIExtension::HideGM(*Ui());
              })
      .Static("FadeToAlpha",
              [](engine::CanvasGroup* group, float alpha, float duration) {
                UGuiFormLua* form = OwnerForm(*group);
                if (form) form->StartRoutine(UIExtension::FadeToAlpha(group, alpha, duration));
              })
      .Static("SmoothValue", [](engine::Slider* slider, float value, float duration) {
        UGuiFormLua* form = OwnerForm(*slider);
        if (form) form->StartRoutine(UIExtension::SmoothValue(slider, value, duration));
      });
}

void RegisterGame(LuaBinding& b) {
  LuaClass<PlayerDataMgr>(b, "PlayerDataMgr")
      .StaticReadOnly("Instance", [] { return PlayerDataMgr::Instance(); })
      .ReadOnly("NormalDataMgr", [](const PlayerDataMgr& p) { return &p.NormalDataMgr(); })
      .ReadOnly("BuffDataMgr", [](const PlayerDataMgr& p) { return &p.BuffDataMgr(); })
      .ReadOnly("PosUnlockDataMgr", [](const PlayerDataMgr& p) { return &p.PosUnlockDataMgr(); });
  LuaClass<NormalDataMgr>(b, "NormalDataMgr")
      .Method("GetGold", &NormalDataMgr::GetGold)
      .Method("AddGold", &NormalDataMgr::AddGold)
      .Method("CostGold", &NormalDataMgr::CostGold)
      .Method("GetCompanyValue", &NormalDataMgr::GetCompanyValue)
      .Property(
          "IsNoAds", [](const NormalDataMgr& n) { return n.IsNoAds(); },
          [](NormalDataMgr& n, bool v) { n.IsNoAds(v); })
      .Property(
          "IsShowJoyStick", [](const NormalDataMgr& n) { return n.IsShowJoyStick(); },
          [](NormalDataMgr& n, bool v) { n.IsShowJoyStick(v); })
      .Property(
          "IsEnableShake", [](const NormalDataMgr& n) { return n.IsEnableShake(); },
          [](NormalDataMgr& n, bool v) { n.IsEnableShake(v); })
      .Property(
          "IsEnableMusic", [](const NormalDataMgr& n) { return n.IsEnableMusic(); },
          [](NormalDataMgr& n, bool v) { n.IsEnableMusic(v); })
      .Property(
          "IsEnableSound", [](const NormalDataMgr& n) { return n.IsEnableSound(); },
          [](NormalDataMgr& n, bool v) { n.IsEnableSound(v); });
  using BuffType = ConfigPB::BuffEffectType;
  LuaClass<BuffDataMgr>(b, "BuffDataMgr")
      .Method("GetCurrActiveBuffLevel",
              [](BuffDataMgr& m, int area, int type) {
                return m.GetCurrActiveBuffLevel(area, static_cast<BuffType>(type));
              })
      .Method("GetBuffMaxLevel",
              [](BuffDataMgr& m, int area, int type) {
                return m.GetBuffMaxLevel(area, static_cast<BuffType>(type));
              })
      .Method("GetUpgradeCost",
              [](BuffDataMgr& m, int area, int type) {
                return m.GetUpgradeCost(area, static_cast<BuffType>(type));
              })
      .Method("UpgradeBuffLevel", [](BuffDataMgr& m, int area, int type) {
        m.UpgradeBuffLevel(area, static_cast<BuffType>(type));
      });
  LuaClass<PosUnlockDataMgr>(b, "PosUnlockDataMgr")
      .Method("RestIsLock", &PosUnlockDataMgr::RestIsLock)
      .Method("GetLockRestAskCount", &PosUnlockDataMgr::GetLockRestAskCount)
      .Method("AddLockRestAskCount", &PosUnlockDataMgr::AddLockRestAskCount);
  LuaClass<MapEntityMgr>(b, "MapEntityMgr")
      .StaticReadOnly("Instance", [] { return MapEntityMgr::Instance(); })
      .Method("LockRestPos", &MapEntityMgr::LockRestPos)
      .Method("ShowMinimapCamera", &MapEntityMgr::ShowMinimapCamera)
      .Method("IsEnableMinimapCamera", &MapEntityMgr::IsEnableMinimapCamera);
  LuaClass<GamePlayMgr>(b, "GamePlayMgr")
      .StaticReadOnly("Instance", [] { return GamePlayMgr::Instance(); })
      .Method("RefreshPlayerMoveDir",
              [](GamePlayMgr& g, float x, float y) {
                g.RefreshPlayerMoveDir({x, y});
              })
      .Method("StopPlayerMove", &GamePlayMgr::StopPlayerMove);
  LuaClass<AdMgr>(b, "AdMgr")
      .StaticReadOnly("instance", [] { return AdMgr::instance; })
      .Method("IsRewardedVideoAvailable", &AdMgr::IsRewardedVideoAvailable)
      .Property("IsSkipAd", &AdMgr::IsSkipAd);
  b.AddMethod(
      b.RegisterClass(engine::LuaTypeTag<AdMgr>::Get(), "AdMgr"), "PlayAdReward",
      std::make_unique<RawThunk>(
          b, "AdMgr.PlayAdReward", [](lua_State* L, LuaBinding& bb, const std::string& n) -> int {
            AdMgr* ads = bb.To<AdMgr>(L, 1);
            if (ads == nullptr) return Fail(bb, n, "bad self");
            if (lua_type(L, 2) != LUA_TSTRING) return Fail(bb, n, "#1: ad name expected");
            const std::string adName = lua_tostring(L, 2);
            const uint64_t id = UIScriptBindings::KeepCallback(FunctionAt(L, 3));
            ads->PlayAdReward(adName, [id](bool success) {
              if (id != 0) UIScriptBindings::Call(id, {success}, "PlayAdReward");
              UIScriptBindings::Drop(id);
            });
            return 0;
          }));

  LuaClass<DTLocalization>(b, "DTLocalization")
      .Static("GetString",
              [](std::string module, std::string key) -> std::string {
                const DataTableComponent* tables = GameEntry::DataTable();
                const DTLocalization* texts = tables ? tables->DTLocalization() : nullptr;
                ConfigPB::LocalizationModuleType type = ConfigPB::Global;
                if (!ConfigPB::LocalizationModuleType_Parse(module, &type)) return key;
                return texts ? texts->GetString(type, key) : key;
              })
      .Static("FormatMoney", [](double money) {
        return MapUnLockUiBev::FormatMoney(static_cast<long long>(money));
      });

  LuaClass<NoAdsPurchase>(b, "NoAdsPurchase")
      .Static("Buy", [] { return NoAdsPurchase::Buy(); })
      .Static("IsBuying", [] { return NoAdsPurchase::IsBuying(); });
}

// The tag the script-side "Time" class is registered under.
struct ScriptTime {};

// BuffEffectType.BuffEffectVending == 6 and so on, from the table schema.
void RegisterBuffEffectType(lua_State* L) {
  const google::protobuf::EnumDescriptor* e = ConfigPB::BuffEffectType_descriptor();
  lua_newtable(L);
  for (int i = 0; i < e->value_count(); ++i) {
    lua_pushinteger(L, e->value(i)->number());
    lua_setfield(L, -2, e->value(i)->name().c_str());
  }
  lua_setglobal(L, "BuffEffectType");
}

}  // namespace

void UIScriptBindings::Register(engine::LuaState& lua) {
  LuaBinding& b = lua.Binding();
  LuaClass<ScriptTime>(b, "Time")
      .StaticReadOnly("deltaTime", [] { return engine::Time::deltaTime(); })
      .StaticReadOnly("unscaledDeltaTime", [] { return engine::Time::unscaledDeltaTime(); })
      .StaticReadOnly("time", [] { return engine::Time::time(); });
  RegisterBuffEffectType(lua.Raw());
  RegisterWidgets(b);
  RegisterForms(b);
  RegisterUIExtension(b);
  RegisterGame(b);
}

engine::LuaObject UIScriptBindings::MemberObject(engine::GameObject* object,
                                                 std::string_view uiType) {
  if (object == nullptr) return {};
  if (uiType.empty() || uiType == "GameObject") return LuaObject::Of(object);
  static const std::unordered_map<std::string_view, LuaObject (*)(engine::GameObject*)> kTypes = {
      {"Text", ComponentOf<engine::Text>},
      {"Image", ComponentOf<engine::Image>},
      {"Button", ComponentOf<engine::Button>},
      {"Toggle", ComponentOf<engine::Toggle>},
      {"Slider", ComponentOf<engine::Slider>},
      {"CanvasGroup", ComponentOf<engine::CanvasGroup>},
      {"RectTransform", ComponentOf<engine::RectTransform>},
      {"HelperUpgrades", ComponentOf<HelperUpgrades>},
      {"GameHireEvent", ComponentOf<GameHireEvent>},
      {"Minimap", ComponentOf<Minimap>},
      {"JoyStick", ComponentOf<JoyStick>},
  };
  const auto it = kTypes.find(uiType);
  if (it == kTypes.end()) return {};
  LuaObject found = it->second(object);
  return found.pointer != nullptr ? found : LuaObject{};
}

uint64_t UIScriptBindings::KeepCallback(engine::LuaRef function) {
  if (!function.IsFunction()) return 0;
  const uint64_t id = g_nextCallback++;
  KeptFunctions().emplace(id, Kept{std::move(function)});
  return id;
}

bool UIScriptBindings::Call(uint64_t id, std::initializer_list<engine::LuaValue> args,
                            std::string_view what) {
  const auto it = KeptFunctions().find(id);
  LuaComponent* host = GameEntry::Lua();
  if (it == KeptFunctions().end() || host == nullptr) return false;
  const engine::LuaResult result = host->GlobalLuaEnv().Call(it->second.function, args);
  if (result) return true;
  engine::Log::Error("Lua error in {}: {}", what, result.error);
  return false;
}

void UIScriptBindings::Drop(uint64_t id) {
  KeptFunctions().erase(id);
}

void UIScriptBindings::DropAll() {
  KeptFunctions().clear();
}

}  // namespace game
