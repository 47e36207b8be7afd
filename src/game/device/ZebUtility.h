#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/framework/Routines.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace engine {
class Component;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

// Small device-side helpers: the wall clock, local date-times, MD5, delayed calls, hierarchy
// searches and clean-ups, bounds tests, list <-> text conversions, version names and random
// picks.
//
// The wall clock is the one place the game reads Unix time from; a run (or a test) may replace
// it with its own clock so that reports and stored times repeat.
//
// Text-to-number conversions accept an optional sign and surrounding blanks, decimals with a
// point; anything else (an empty piece between two separators, letters, out of range) throws
// std::invalid_argument naming the text. Callers pass well-formed lists.
class ZebUtility {
 public:
  using UnixMillisClock = std::function<int64_t()>;

  // Unix time in seconds (UTC), nearest integer, as an unsigned 32-bit value widened to int64.
  static int64_t GetCurrentTimeSeconds();
  // Unix time in milliseconds from the clock in use.
  static int64_t CurrentUnixMilliseconds();
  // Replaces the wall clock; an empty function restores the system clock.
  static void SetClock(UnixMillisClock clock);

  // Local date-time of a Unix timestamp given as decimal text. Texts longer than 10 characters
  // are cut to their first 10, so millisecond stamps read as seconds. Throws
  // std::invalid_argument naming the text when it is not a decimal number.
  static std::tm TimestampToDatetime(std::string_view text);
  // Local date-time of Unix seconds.
  static std::tm LocalDateTime(int64_t unixSeconds);
  // "yyyy-MM-dd HH:mm:ss".
  static std::string FormatDateTime(const std::tm& dateTime);
  // The local time now as "yyyy-MM-dd HH:mm:ss".
  static std::string LocalNowText();

  // MD5 of the text's bytes as 32 lowercase hexadecimal characters.
  static std::string Md5(std::string_view text);

  // Calls `action` after `time` seconds (of real time when `isIndependentUpdate`); returns the
  // tween that waits, so the caller may kill it.
  static engine::Tween DelayAction_ByTweenerGlobe(float time, std::function<void()> action,
                                                  bool isIndependentUpdate);
  // With `time` <= 0 calls `action` at once and returns an empty tween. Otherwise a delay of
  // `time` seconds bound to the transform's object: when the object is destroyed first, the
  // delay ends without calling `action`. A null transform is reported and nothing happens.
  static engine::Tween DelayAction_ByTweener(engine::Transform* transform, float time,
                                             std::function<void()> action,
                                             bool isIndependentUpdate);
  // When the component's object is active in the hierarchy, starts on it a routine that waits
  // `delayTime` seconds of game time (no wait when <= 0, so `action` runs before this returns)
  // and then calls `action`. The routine ends without calling it when the object leaves the
  // active hierarchy or the component is destroyed first. Otherwise returns an invalid handle.
  static engine::RoutineHandle DelayAction_ByCo(engine::Component* component,
                                                std::function<void()> action, float delayTime);

  // The transform named `name` directly under `transform`; else the first match searching each
  // child in order, depth first; null when there is none.
  static engine::Transform* FindChild_ByLoop(engine::Transform* transform, std::string_view name);
  // The found transform's component of type T (null when the transform or the component is
  // missing).
  template <typename T>
  static T* FindChild_ByLoop(engine::Transform* transform, std::string_view name);

  // Destroys the objects of every transform under `transform` that is active in the hierarchy
  // (inactive ones go only with an active ancestor), and the object itself when `includeSelf`.
  // Nothing happens below an object that is itself not active in the hierarchy.
  static void DestroyAllChildren(engine::Transform* transform, bool includeSelf);
  // Destroys every direct child's object, active or not.
  static void ClearChild(engine::Transform* parent);

  // Whether the world bounds of the two renderers intersect (touching counts); false when
  // either is missing.
  static bool IsCollide_ByBounds(const engine::MeshRenderer* render1,
                                 const engine::MeshRenderer* render2);
  // The same for the first mesh renderers of two objects.
  static bool IsCollide_ByBounds(const engine::GameObject* go1, const engine::GameObject* go2);
  // Whether the world bounds of the object's first mesh renderer contain `position`; false
  // without a renderer.
  static bool IsCollide_ByPosBounds(const engine::Vector3& position,
                                    const engine::GameObject* object);

  // None for an empty text; else every piece between separators as an int.
  static std::optional<std::vector<int>> String2IntArr(std::string_view text,
                                                       std::string_view separator);
  // An empty list for an empty text; else the converted pieces.
  static std::vector<int> String2IntList(std::string_view text, std::string_view separator);
  static std::vector<float> String2FloatList(std::string_view text, std::string_view separator);
  // The values in decimal joined by the separator.
  static std::string IntList2String(const std::vector<int>& list, std::string_view separator);
  static std::string IntArr2String(std::span<const int> array, std::string_view separator);

  // The number in the text; an absent text gives 0.
  static int ToInt(std::optional<std::string_view> text);
  static float ToFloat(std::optional<std::string_view> text);

  // "a.b.c" from appVersion / 100, (appVersion % 100) / 10 and appVersion % 10; with a
  // resVersion >= 0, "a.b.c.r".
  static std::string ToVersionName(int appVersion, int resVersion = -1);
  // Split at "."; fewer than three pieces give 0, otherwise first * 100 + second * 10 + third.
  static int ToVersionCode(std::string_view versionName);

  // A new list with the same elements in random order (engine::Random): each element in turn is
  // inserted at a uniformly drawn position from 0 to the new list's length, both included.
  template <typename T>
  static std::vector<T> RandomSortList(const std::vector<T>& list);
  // A random index, each with the chance of its weight among the total (engine::Random). Zero
  // weights are never picked unless every weight is zero, which gives 0 (as does an empty
  // list). The total must fit an int (std::invalid_argument otherwise).
  static int GetRandomIndex(std::span<const int> weights);

 private:
  static std::vector<std::string_view> Split(std::string_view text, std::string_view separator);
};

template <typename T>
T* ZebUtility::FindChild_ByLoop(engine::Transform* transform, std::string_view name) {
  engine::Transform* found = FindChild_ByLoop(transform, name);
  return found ? found->gameObject()->GetComponent<T>() : nullptr;
}

template <typename T>
std::vector<T> ZebUtility::RandomSortList(const std::vector<T>& list) {
  std::vector<T> sorted;
  sorted.reserve(list.size());
  for (const T& item : list) {
    const int at = engine::Random::Range(0, static_cast<int>(sorted.size()) + 1);
    sorted.insert(sorted.begin() + at, item);
  }
  return sorted;
}

}  // namespace game
