#pragma once

namespace engine {

class EventPool;
class ProcedureManager;
class ResourceManager;
class SettingStore;
class KeyValueStore;
class SoundManager;
class Routines;
class TweenManager;
class HttpClient;
class HostActivity;
class AnalyticsSdk;
class SceneManager;
class EntityManager;
class UIManager;
class PhysicsSystem;
class NavSystem;
class RenderBackend;

// The framework pieces a running application offers to the game, as non-owning pointers.
// The application fills it; tests may fill one with pieces they own. A piece that a run does
// not have stays null.
struct EngineServices {
  EventPool* event = nullptr;
  ProcedureManager* procedure = nullptr;
  ResourceManager* resource = nullptr;
  SettingStore* setting = nullptr;
  KeyValueStore* keyValues = nullptr;
  SoundManager* sound = nullptr;
  Routines* routines = nullptr;
  TweenManager* tween = nullptr;
  HttpClient* webRequest = nullptr;
  HostActivity* host = nullptr;
  AnalyticsSdk* analytics = nullptr;
  SceneManager* scene = nullptr;
  EntityManager* entity = nullptr;
  UIManager* ui = nullptr;
  PhysicsSystem* physics = nullptr;
  NavSystem* nav = nullptr;
  RenderBackend* render = nullptr;
};

}  // namespace engine
