// The event pool, the game event base and the open-form-success event for scripts.
#include <any>
#include <memory>
#include <string>

#include "engine/framework/EventPool.h"
#include "engine/framework/GameEventArgs.h"
#include "engine/script/EngineLuaBindingsParts.h"
#include "engine/script/LuaCallbackRef.h"
#include "engine/script/LuaClass.h"
#include "engine/ui/OpenUIFormSuccessEventArgs.h"
#include "engine/ui/UIFormLogic.h"

namespace engine::luabind {

namespace {

// The sender a script passes along: a bound object's address, else none.
void* SenderOf(const LuaValue& sender) {
  const auto* object = std::get_if<LuaObject>(&sender);
  return object ? object->pointer : nullptr;
}

// A script's handler: called with (nil, e). `e` is valid during the call only: the pool
// recycles event arguments after delivery, so a script that keeps one gets the destroyed-object
// error instead of another event's data.
EventPool::Handler ScriptHandler(std::shared_ptr<LuaFunction> fn) {
  return [fn](void*, const GameEventArgs& e) {
    const ObjectHandle during = ObjectSlots::Acquire();
    (*fn)(LuaValue(), LuaObject::Borrowed(&e, during));
    ObjectSlots::Release(during);
  };
}

// std::any user data as a script reads it: what a script stored, or common C++ values.
LuaValue UserDataValue(const std::any& data) {
  if (!data.has_value()) return {};
  if (const auto* v = std::any_cast<LuaValue>(&data)) return *v;
  if (const auto* v = std::any_cast<std::string>(&data)) return *v;
  if (const auto* v = std::any_cast<int>(&data)) return static_cast<int64_t>(*v);
  if (const auto* v = std::any_cast<int64_t>(&data)) return *v;
  if (const auto* v = std::any_cast<float>(&data)) return static_cast<double>(*v);
  if (const auto* v = std::any_cast<double>(&data)) return *v;
  if (const auto* v = std::any_cast<bool>(&data)) return *v;
  return {};
}

}  // namespace

void RegisterFramework(LuaBinding& binding) {
  LuaBinding* b = &binding;
  LuaClass<EventPool>(binding, "EventPool")
      .Method("Subscribe",
              [b](EventPool& pool, int id, LuaFunction fn) -> uint64_t {
                if (!fn) throw std::invalid_argument("a handler function is required");
                auto held = std::make_shared<LuaFunction>(std::move(fn));
                const EventPool::HandlerId handler = pool.Subscribe(id, ScriptHandler(held));
                b->AddSubscription(&pool, id, handler, held);
                return handler;
              })
      .Method("Unsubscribe",
              [b](EventPool& pool, int id, LuaCallbackRef ref) {
                const uint64_t handler =
                    ref.function ? b->TakeSubscription(&pool, id, ref.function) : ref.id;
                if (!ref.function) b->DropSubscription(&pool, id, handler);
                return handler != 0 && pool.Unsubscribe(id, handler);
              })
      .Method("Check", &EventPool::Check)
      .Method("Count", &EventPool::Count)
      .Method("Fire", [](EventPool& pool, LuaValue sender,
                         GameEventArgs* e) { pool.Fire(SenderOf(sender), e); })
      .Method("FireNow", [](EventPool& pool, LuaValue sender, GameEventArgs* e) {
        pool.FireNow(SenderOf(sender), e);
      });

  LuaClass<GameEventArgs>(binding, "GameEventArgs")
      .ReadOnly("Id", &GameEventArgs::Id)
      .Method("Clear", &GameEventArgs::Clear);

  using OpenSuccess = OpenUIFormSuccessEventArgs;
  LuaClass<OpenSuccess>(binding, "OpenUIFormSuccessEventArgs")
      .Base<GameEventArgs>()
      .StaticReadOnly("EventId", [] { return OpenSuccess::EventId; })
      .Static("Create", [] { return OpenSuccess::Create(); })
      .Property("UIForm", &OpenSuccess::uiForm)
      .Property("SerialId", &OpenSuccess::serialId)
      .Property("UIFormAssetName", &OpenSuccess::uiFormAssetName)
      .Property("Duration", &OpenSuccess::duration)
      .Property(
          "UserData", [](OpenSuccess& e) { return UserDataValue(e.userData); },
          [](OpenSuccess& e, LuaValue value) {
            if (std::holds_alternative<std::monostate>(value))
              e.userData.reset();
            else
              e.userData = std::move(value);
          });
}

}  // namespace engine::luabind
