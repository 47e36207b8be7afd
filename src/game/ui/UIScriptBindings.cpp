/*
 * Publishes the form layer to Lua and finds the objects that form members name. Register runs
 * three groups of class declarations; their lambdas adapt script values to the C++ calls and fetch
 * the services when a script calls them, not at registration. MemberObject is independent of that:
 * it maps a type name to a component lookup on a given object. A missing manager, table, form or
 * component mostly ends in an empty result or no action rather than an error.
 */
#include "game/ui/UIScriptBindings.h"

#include <any>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/LuaClass.h"
#include "engine/script/LuaFunction.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIManager.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DataTableComponent.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/JoyStick.h"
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

using engine::LuaClass;
using engine::LuaObject;
using engine::LuaValue;

// Read again at each call, so the bindings can be registered before a form manager exists. The
// result may be null, and the callers below test it.
engine::UIManager* Ui() {
  return GameEntry::Services().ui;
}

// Narrows script numbers to the types C++ code normally asks for: integer 5 becomes an int, 2.5 a
// float. std::any_cast needs the exact type, so a form that expects a float does not get one from
// integer 5. Other kinds of value, nil or objects among them, give an empty any.
std::any ToAny(const LuaValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<int>(*i);
  if (const auto* d = std::get_if<double>(&value)) return static_cast<float>(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return {};
}

// The form a widget belongs to, which runs its fades (they stop when it closes).
UGuiFormLua* OwnerForm(engine::Component* c) {
  return c != nullptr ? c->gameObject()->GetComponentInParent<UGuiFormLua>(true) : nullptr;
}

// One instance per component type, all with the same signature, so that they fit as plain function
// pointers in MemberObject's table.
template <typename T>
LuaObject ComponentOf(engine::GameObject* object) {
  return LuaObject::Of(object->GetComponent<T>());
}

void RegisterForms(engine::LuaBinding& b) {
  LuaClass<UGuiFormLua>(b, "UGuiFormLua")
      .Base<engine::UIFormLogic>()
      .AsComponent()
      .Method("CloseUIForm", &UGuiFormLua::CloseUIForm)
      .ReadOnly("luaLoaded", [](UGuiFormLua& f) { return f.luaLoaded; });

  LuaClass<show_msg_userdata>(b, "show_msg_userdata")
      .Property("msg", &show_msg_userdata::msg)
      .Property("durtion", &show_msg_userdata::durtion);

  // The lists read by index from 0: holder:Item("btnGoldUp", 0).
  LuaClass<HelperUpgrades>(b, "HelperUpgrades")
      .Base<engine::Component>()
      .AsComponent()
      .Method("Item",
              [](HelperUpgrades& h, const std::string& list, int index) -> LuaValue {
                // Generic because the lists hold different element types. The index is checked
                // while still signed, before the cast to size_t: with 3 entries, 2 gives the last
                // one, while -1 and 3 give an empty value.
                const auto at = [index](const auto& v) -> LuaValue {
                  if (index < 0 || index >= static_cast<int>(v.size())) return {};
                  return LuaObject::Of(v[static_cast<size_t>(index)].get());
                };
                // The names are matched by hand, so a new list in HelperUpgrades needs a line here
                // before scripts can reach it. An unknown name gives the same empty value as a bad
                // index.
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
      .ReadOnly("blackZheZhao0", [](HelperUpgrades& h) { return h.blackZheZhao0.get(); })
      .ReadOnly("blackZheZhao1", [](HelperUpgrades& h) { return h.blackZheZhao1.get(); })
      .ReadOnly("blackZheZhao2", [](HelperUpgrades& h) { return h.blackZheZhao2.get(); });

  // The references are resolved with get() at each read, so scripts see the holder's current
  // object.
  LuaClass<GameHireEvent>(b, "GameHireEvent")
      .Base<engine::Component>()
      .AsComponent()
      .ReadOnly("uiForm", [](GameHireEvent& g) { return g.uiForm(); })
      .ReadOnly("btnFreeUp", [](GameHireEvent& g) { return g.btnFreeUp.get(); })
      .ReadOnly("imgFreeUp", [](GameHireEvent& g) { return g.imgFreeUp.get(); });

  // OnLuaDrag gets the step's x and y in screen pixels.
  LuaClass<Minimap>(b, "Minimap")
      .Base<engine::Component>()
      .AsComponent()
      .ReadOnly("input", [](Minimap& m) { return m.input; })
      .Property(
          "OnLuaDrag", [](Minimap& m) { return static_cast<bool>(m.OnLuaDrag); },
          [](Minimap& m, engine::LuaFunction fn) {
            // Assigning an empty function clears the handler. Wrapping it instead would leave
            // OnLuaDrag set, and reading the property, which tells whether a handler is there,
            // would give true.
            if (!fn) {
              m.OnLuaDrag = nullptr;
              return;
            }
            // The function is captured by value, so it outlives this setter's parameter for as
            // long as the handler stays set.
            m.OnLuaDrag = [fn](const engine::Vector2& step) { fn(step.x, step.y); };
          });
  LuaClass<MinimapCamera>(b, "MinimapCamera")
      .Base<engine::Component>()
      .AsComponent()
      .Method("Move",
              [](MinimapCamera& c, float dx, float dy) {
                // Scripts pass two plain numbers, which are joined into the vector here.
                c.Move({dx, dy});
              })
      .Method("ScrollTo", &MinimapCamera::ScrollTo)
      .ReadOnly("PosX", &MinimapCamera::PosX)
      .StaticReadOnly("Instance", [] { return MinimapCamera::Instance(); });
}

void RegisterUIExtension(engine::LuaBinding& b) {
  LuaClass<UIExtension>(b, "UIExtension")
      .Static("OpenUIForm",
              [](const std::string& name, LuaValue data) -> std::optional<int> {
                // No manager gives an empty optional, so a script can tell this from a serial id.
                if (Ui() == nullptr) return std::nullopt;
                return UIExtension::OpenUIForm(*Ui(), name, ToAny(data));
              })
      .Static("HasShowingUIForm",
              [](const std::string& group) {
                return Ui() != nullptr && UIExtension::HasShowingUIForm(*Ui(), group);
              })
      .Static("ShowMsg",
              [](const std::string& msg, std::optional<float> seconds) -> std::optional<int> {
                if (Ui() == nullptr) return std::nullopt;
                // Without a duration the toast gets 2 seconds, the same default as
                // show_msg_userdata.
                return UIExtension::ShowMsg(*Ui(), msg, seconds.value_or(2.0f));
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
                // The fade is a routine and needs a form to run it. For a null group or one
                // outside any UGuiFormLua nothing starts and the alpha stays as it is.
                if (UGuiFormLua* form = OwnerForm(group))
                  form->StartRoutine(UIExtension::FadeToAlpha(group, alpha, duration));
              })
      .Static("SmoothValue", [](engine::Slider* slider, float value, float duration) {
        // Same rule as FadeToAlpha: without an owning form the slider keeps its value.
        if (UGuiFormLua* form = OwnerForm(slider))
          form->StartRoutine(UIExtension::SmoothValue(slider, value, duration));
      });
}

void RegisterTexts(engine::LuaBinding& b) {
  // Texts of a module by its name ("Global", "UiMain", ...); money in the short format.
  LuaClass<DTLocalization>(b, "DTLocalization")
      .Static("GetString",
              [](const std::string& module, const std::string& key) -> std::string {
                const DataTableComponent* tables = GameEntry::DataTable();
                const DTLocalization* texts = tables ? tables->DTLocalization() : nullptr;
                // The starting value merely gives the parser somewhere to write. When the tables
                // are not there or the module name is unknown, the key itself is returned, so the
                // screen shows the key instead of an empty text.
                ConfigPB::LocalizationModuleType type = ConfigPB::Global;
                if (texts == nullptr || !ConfigPB::LocalizationModuleType_Parse(module, &type))
                  return key;
                return texts->GetString(type, key);
              })
      .Static("FormatMoney", [](double money) {
        // The cast drops the fraction toward zero: 1234.9 is formatted as 1234.
        return MapUnLockUiBev::FormatMoney(static_cast<long long>(money));
      });
  LuaClass<NoAdsPurchase>(b, "NoAdsPurchase")
      .Static("Buy", [] { return NoAdsPurchase::Buy(); })
      .Static("IsBuying", [] { return NoAdsPurchase::IsBuying(); });
}

}  // namespace

void UIScriptBindings::Register(engine::LuaBinding& binding) {
  RegisterForms(binding);
  RegisterUIExtension(binding);
  RegisterTexts(binding);
}

engine::LuaObject UIScriptBindings::MemberObject(engine::GameObject* object,
                                                 std::string_view uiType) {
  if (object == nullptr) return {};
  if (uiType.empty() || uiType == "GameObject") return LuaObject::Of(object);
  // Built once, on the first call that gets this far. The keys are views of string literals, which
  // live as long as the program. A type that forms should bind by name needs an entry here.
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
  // A component that is not on the object yields a null pointer; it is turned into a default
  // LuaObject so that it looks the same as an unknown type.
  const LuaObject found = it->second(object);
  return found.pointer != nullptr ? found : LuaObject{};
}

}  // namespace game
