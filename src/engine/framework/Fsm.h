#pragma once

#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

template <typename TOwner>
class Fsm;

// One state of a finite state machine owned by a TOwner.
template <typename TOwner>
class FsmState {
 public:
  virtual ~FsmState() = default;
  virtual void OnInit(Fsm<TOwner>& /*fsm*/) {}
  virtual void OnEnter(Fsm<TOwner>& /*fsm*/) {}
  virtual void OnUpdate(Fsm<TOwner>& /*fsm*/, float /*elapse*/, float /*realElapse*/) {}
  virtual void OnLeave(Fsm<TOwner>& /*fsm*/, bool /*isShutdown*/) {}
  virtual void OnDestroy(Fsm<TOwner>& /*fsm*/) {}

 protected:
  // Leaves this state and enters TState at once.
  template <typename TState>
  void ChangeState(Fsm<TOwner>& fsm) {
    fsm.template ChangeState<TState>();
  }
};

// A state machine over a fixed set of states, one instance of each type. Every state's OnInit
// runs when the machine is built; Start enters the first state; ChangeState leaves the current
// state and enters the next before it returns. Named data is shared between states.
template <typename TOwner>
class Fsm {
 public:
  using State = FsmState<TOwner>;

  Fsm(TOwner& owner, std::vector<std::unique_ptr<State>> states) : m_owner(owner) {
    for (auto& s : states) {
      const std::type_index type = typeid(*s);
      m_order.push_back(type);
      m_states.emplace(type, std::move(s));
    }
    for (const auto& type : m_order) m_states.at(type)->OnInit(*this);
  }
  ~Fsm() { Shutdown(); }
  Fsm(const Fsm&) = delete;
  Fsm& operator=(const Fsm&) = delete;

  TOwner& Owner() { return m_owner; }
  State* CurrentState() const { return m_current; }
  float CurrentStateTime() const { return m_currentTime; }
  bool IsRunning() const { return m_current != nullptr; }
  bool IsDestroyed() const { return m_destroyed; }

  template <typename TState>
  bool HasState() const {
    return m_states.count(typeid(TState)) > 0;
  }
  template <typename TState>
  TState* GetState() const {
    auto it = m_states.find(typeid(TState));
    return it == m_states.end() ? nullptr : static_cast<TState*>(it->second.get());
  }

  template <typename TState>
  bool Start() {
    if (m_current) {
      Log::EngineError("Fsm: already running");
      return false;
    }
    return Enter(GetState<TState>(), typeid(TState).name());
  }

  template <typename TState>
  bool ChangeState() {
    if (!m_current) {
      Log::EngineError("Fsm: ChangeState before Start");
      return false;
    }
    State* next = GetState<TState>();
    if (!next) {
      Log::EngineError("Fsm: no state {}", typeid(TState).name());
      return false;
    }
    m_current->OnLeave(*this, false);
    m_current = nullptr;
    return Enter(next, typeid(TState).name());
  }

  void Update(float elapse, float realElapse) {
    if (!m_current) return;
    m_currentTime += elapse;
    m_current->OnUpdate(*this, elapse, realElapse);
  }

  void Shutdown() {
    if (m_destroyed) return;
    if (m_current) {
      m_current->OnLeave(*this, true);
      m_current = nullptr;
    }
    for (const auto& type : m_order) m_states.at(type)->OnDestroy(*this);
    m_destroyed = true;
    m_data.clear();
  }

  template <typename T>
  void SetData(const std::string& name, T value) {
    m_data[name] = std::move(value);
  }
  template <typename T>
  const T* GetData(const std::string& name) const {
    auto it = m_data.find(name);
    return it == m_data.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  bool HasData(const std::string& name) const { return m_data.count(name) > 0; }
  bool RemoveData(const std::string& name) { return m_data.erase(name) > 0; }

 private:
  bool Enter(State* state, const char* name) {
    if (!state) {
      Log::EngineError("Fsm: no state {}", name);
      return false;
    }
    m_current = state;
    m_currentTime = 0.0f;
    state->OnEnter(*this);
    return true;
  }

  TOwner& m_owner;
  std::unordered_map<std::type_index, std::unique_ptr<State>> m_states;
  std::vector<std::type_index> m_order;
  std::unordered_map<std::string, std::any> m_data;
  State* m_current = nullptr;
  float m_currentTime = 0.0f;
  bool m_destroyed = false;
};

}  // namespace engine
