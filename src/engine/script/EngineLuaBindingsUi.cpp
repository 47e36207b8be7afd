// The UI widgets for scripts, their events (AddListener with a Lua function) and the form
// manager.
#include <memory>
#include <string>

#include "engine/script/EngineLuaBindingsParts.h"
#include "engine/script/LuaCallbackRef.h"
#include "engine/script/LuaClass.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIManager.h"

namespace engine::luabind {

namespace {

// A UiEvent<Args...> as a script object: listeners are Lua functions called with the event's
// arguments. The event lives as long as its widget (it is pushed as a part of it).
template <typename... Args>
void RegisterUiEvent(LuaBinding& binding, std::string_view name) {
  using Event = UiEvent<Args...>;
  // The lambdas below outlive this function, so they copy a pointer to the binding, which must
  // stay alive as long as scripts can call them.
  LuaBinding* b = &binding;
  // One script class is made per argument list. Invoke strips const and references from its
  // parameter types, so for a const std::string& event it receives a std::string of its own.
  LuaClass<Event>(binding, name)
      .Method("AddListener",
              [b](Event& event, LuaFunction fn) -> uint64_t {
                // Refused before anything is registered, so a failed call leaves neither a
                // listener nor a subscription record.
                if (!fn) throw std::invalid_argument("a listener function is required");
                // The event's closure owns the function through this shared pointer, while the
                // binding's record watches it weakly. When the event lets go of the closure, the
                // record expires and a later sweep removes it.
                auto held = std::make_shared<LuaFunction>(std::move(fn));
                const uint64_t id = event.AddListener([held](Args... args) { (*held)(args...); });
                // The record lets a script remove a listener by passing the function again. The
                // key is 0 throughout this template, because the event's address alone identifies
                // the listener list; all three calls must use the same key.
                b->AddSubscription(&event, 0, id, held);
                return id;
              })
      .Method("RemoveListener",
              [b](Event& event, LuaCallbackRef ref) {
                // The script passes either the function or the id that AddListener returned. For a
                // function, TakeSubscription finds the oldest matching record, erases it and gives
                // its id, or 0 if there is none. A function added twice therefore has to be
                // removed twice.
                const uint64_t id =
                    ref.function ? b->TakeSubscription(&event, 0, ref.function) : ref.id;
                // Removal by id has not touched the records yet, so the matching one is dropped
                // here; in the other case TakeSubscription already erased it.
                if (!ref.function) b->DropSubscription(&event, 0, id);
                return event.RemoveListener(id);
              })
      .Method("RemoveAllListeners", &Event::RemoveAllListeners)
      .Method("Invoke",
              [](Event& event, std::remove_cvref_t<Args>... args) { event.Invoke(args...); })
      .ReadOnly("listenerCount", &Event::listenerCount);
}

}  // namespace

// Order matters: AddBase copies the members that a base has at that moment. Graphic must be
// complete before Text and Image, Selectable before Button, Slider, Toggle, InputField and
// Scrollbar, and Component before this function runs.
void RegisterUi(LuaBinding& binding) {
  LuaBinding* b = &binding;
  // PushObject gives nil for an unregistered type, so a widget event with a new argument list
  // needs its own line here to be reachable from scripts.
  RegisterUiEvent<>(binding, "UiEvent");
  RegisterUiEvent<float>(binding, "UiEventFloat");
  RegisterUiEvent<bool>(binding, "UiEventBool");
  RegisterUiEvent<const std::string&>(binding, "UiEventString");

  // color and raycastTarget are given as plain member pointers, without a setter function. Text
  // and Image take both over through Base.
  LuaClass<Graphic>(binding, "Graphic")
      .Base<Component>()
      .AsComponent()
      .Property("color", &Graphic::color)
      .Property("raycastTarget", &Graphic::raycastTarget);

  LuaClass<Selectable>(binding, "Selectable")
      .Base<Component>()
      .AsComponent()
      .Property("interactable", &Selectable::interactable)
      .Method("IsInteractable", &Selectable::IsInteractable);

  // PartOf passes the button along with the event's address, tying the event's validity to its
  // owner. Being read-only, onClick can be used (button.onClick:AddListener(fn)) but not assigned.
  LuaClass<Button>(binding, "Button")
      .Base<Selectable>()
      .AsComponent()
      .ReadOnly("onClick", [](Button& b) { return LuaObject::PartOf(&b.onClick, b); })
      .Method("Click", &Button::Click);

  // Assignments go through SetText and SetFontSize instead of writing a field. The lambdas also
  // fix the argument types that scripts must supply.
  LuaClass<Text>(binding, "Text")
      .Base<Graphic>()
      .AsComponent()
      .Property("text", &Text::text, [](Text& t, std::string_view text) { t.SetText(text); })
      .Property("fontSize", &Text::fontSize, [](Text& t, int size) { t.SetFontSize(size); });

  // fillAmount is written through its setter, whereas sprite and overrideSprite have none.
  LuaClass<Image>(binding, "Image")
      .Base<Graphic>()
      .AsComponent()
      .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
      .Property("sprite", &Image::sprite)
      .Property("overrideSprite", &Image::overrideSprite);

  // Both value and normalizedValue can be assigned, each through its own setter. The limits are
  // read-only, so assigning slider.minValue raises an error.
  LuaClass<Slider>(binding, "Slider")
      .Base<Selectable>()
      .AsComponent()
      .Property("value", &Slider::value, &Slider::SetValue)
      .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
      .ReadOnly("minValue", &Slider::minValue)
      .ReadOnly("maxValue", &Slider::maxValue)
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Property("fillRect", &Slider::fillRect)
      .Property("handleRect", &Slider::handleRect)
      .ReadOnly("onValueChanged",
                [](Slider& s) { return LuaObject::PartOf(&s.onValueChanged, s); });

  LuaClass<Toggle>(binding, "Toggle")
      .Base<Selectable>()
      .AsComponent()
      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Property("graphic", &Toggle::graphic)
      .ReadOnly("onValueChanged",
                [](Toggle& t) { return LuaObject::PartOf(&t.onValueChanged, t); });

  // The two events have different addresses, so the same Lua function can listen to both: their
  // subscription records differ in source, and removing one leaves the other.
  LuaClass<InputField>(binding, "InputField")
      .Base<Selectable>()
      .AsComponent()
      .Property("text", &InputField::text,
                [](InputField& f, std::string_view text) { f.SetText(text); })
      .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
      .ReadOnly("isFocused", &InputField::isFocused)
      .ReadOnly("onValueChanged",
                [](InputField& f) { return LuaObject::PartOf(&f.onValueChanged, f); })
      .ReadOnly("onEndEdit", [](InputField& f) { return LuaObject::PartOf(&f.onEndEdit, f); });

  LuaClass<Scrollbar>(binding, "Scrollbar")
      .Base<Selectable>()
      .AsComponent()
      .Property("value", &Scrollbar::value, &Scrollbar::SetValue)
      .Property("size", &Scrollbar::size, &Scrollbar::SetSize)
      .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify)
      .ReadOnly("onValueChanged",
                [](Scrollbar& s) { return LuaObject::PartOf(&s.onValueChanged, s); });

  // alpha uses SetAlpha, as TweenAlpha does, so a direct assignment and a fade take the same path.
  LuaClass<CanvasGroup>(binding, "CanvasGroup")
      .Base<Component>()
      .AsComponent()
      .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
      .Property("interactable", &CanvasGroup::interactable)
      .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

  // The form's identity and state are read-only for scripts, which act on it through Close and
  // PlayState.
  LuaClass<UIFormLogic>(binding, "UIFormLogic")
      .Base<Component>()
      .AsComponent()
      .ReadOnly("SerialId", &UIFormLogic::SerialId)
      .ReadOnly("UIFormAssetName", &UIFormLogic::UIFormAssetName)
      .ReadOnly("DepthInUIGroup", &UIFormLogic::DepthInUIGroup)
      .ReadOnly("Available", &UIFormLogic::Available)
      .Method("Close", [](UIFormLogic& form) { form.Close(); })
      .Method("PlayState", [](UIFormLogic& form, std::string_view state, LuaFunction onComplete) {
        // Without a callback the one-argument call is used, so no lambda around an empty function
        // is created.
        if (!onComplete) return form.PlayState(state);
        return form.PlayState(state, [onComplete] { onComplete(); });
      });

  LuaClass<UIManager>(binding, "UIManager")
      .Method("HasUIGroup", &UIManager::HasUIGroup)
      .Method("OpenUIForm",
              [](UIManager& ui, const std::string& asset, const std::string& group,
                 std::optional<int> priority, std::optional<bool> pauseCovered, LuaValue userData) {
                // Stays empty when the script passes no user data, so the receiver can test
                // has_value(). Otherwise it holds a whole LuaValue: after passing 5, the form must
                // any_cast to LuaValue and take the int64_t from it, since a cast to int would
                // fail.
                std::any data;
                if (!std::holds_alternative<std::monostate>(userData)) data = userData;
                // An omitted priority counts as 0 and an omitted pauseCovered as false.
                return ui.OpenUIForm(asset, group, priority.value_or(0),
                                     pauseCovered.value_or(false), std::move(data));
              })
      .Method("CloseUIForm",
              [b](UIManager& ui, LuaValue form) {
                // A form is named by its serial id or by the object itself. The integer case is
                // tested first; 3.0 is a double in a LuaValue and does not match it.
                if (const auto* serial = std::get_if<int64_t>(&form)) {
                  ui.CloseUIForm(static_cast<int>(*serial));
                } else if (UIFormLogic* logic = b->Cast<UIFormLogic>(form)) {
                  // The cast follows the registered bases, so a class derived from UIFormLogic is
                  // accepted too. A form already destroyed gives null and ends in the error below.
                  ui.CloseUIForm(logic);
                } else {
                  throw std::invalid_argument("serial id or UIFormLogic expected");
                }
              })
      .Method("HasUIForm",
              [](UIManager& ui, const std::string& asset) { return ui.HasUIForm(asset); })
      .Method("IsLoadingUIForm",
              [](UIManager& ui, const std::string& asset) { return ui.IsLoadingUIForm(asset); })
      .Method("GetUIForm",
              [](UIManager& ui, const std::string& asset) { return ui.GetUIForm(asset); });
}

}  // namespace engine::luabind
